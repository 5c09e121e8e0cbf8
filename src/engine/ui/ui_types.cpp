/*
 * Gives texture pages their ids and change log, queues the ids of destroyed pages until
 * TakeReleased collects them, and places rectangles on atlas shelves.
 */
#include "engine/ui/ui_types.h"

#include <atomic>
#include <mutex>

namespace td {

namespace {
// Guards gReleased and gNextPageId, which all pages share; the atomic count is read without it.
std::mutex gReleasedMutex;
std::vector<uint64_t> gReleased;
std::atomic<uint64_t> gReleasedCount{0};
uint64_t gNextPageId = 1;
}  // namespace

UITexturePage::UITexturePage(int w, int h) : width_(w), height_(h), pixels_(size_t(w) * size_t(h) * 4, 0) {
    std::lock_guard<std::mutex> lock(gReleasedMutex);
    id_ = gNextPageId++;
}

UITexturePage::~UITexturePage() {
    std::lock_guard<std::mutex> lock(gReleasedMutex);
    gReleased.push_back(id_);
    ++gReleasedCount;
}

// The rectangle is cut to the page, then logged under the new version, replacing the one from
// kDirtyLog versions earlier.
void UITexturePage::MarkDirty(int x, int y, int w, int h) {
    x = std::clamp(x, 0, width_);
    y = std::clamp(y, 0, height_);
    w = std::clamp(w, 0, width_ - x);
    h = std::clamp(h, 0, height_ - y);
    ++version_;
    dirty_[version_ % kDirtyLog] = {x, y, w, h};
}

std::vector<uint64_t> UITexturePage::TakeReleased() {
    std::lock_guard<std::mutex> lock(gReleasedMutex);
    std::vector<uint64_t> out;
    out.swap(gReleased);
    return out;
}

void UITexturePage::TakeReleased(std::vector<uint64_t>& out) {
    out.clear();
    std::lock_guard<std::mutex> lock(gReleasedMutex);
    out.insert(out.end(), gReleased.begin(), gReleased.end());
    gReleased.clear();
}

uint64_t UITexturePage::releasedCount() { return gReleasedCount.load(); }

// Fills a shelf left to right, then opens the next below it: on a page 64 wide with padding 1 and
// cursorX_ at 50, a width of 20 needs 22 and starts a new shelf. Closed shelves are not revisited.
bool UIShelfPacker::Pack(int w, int h, int& outX, int& outY) {
    int pw = w + 2 * pad_, ph = h + 2 * pad_;
    if (pw > w_ || ph > h_) return false;
    if (cursorX_ + pw > w_) {
        shelfY_ += shelfH_;
        shelfH_ = 0;
        cursorX_ = 0;
    }
    if (shelfY_ + ph > h_) return false;
    outX = cursorX_ + pad_;
    outY = shelfY_ + pad_;
    cursorX_ += pw;
    shelfH_ = std::max(shelfH_, ph);
    return true;
}

}  // namespace td
