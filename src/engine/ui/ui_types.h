// Small shared records of the UI toolkit: rectangles, slice borders and the CPU texture pages that
// sprite and font atlases draw into. Pages are plain RGBA memory, so everything up to the GL
// upload runs headless and off the main thread.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace td {

struct UIRect {
    float x = 0.f, y = 0.f, width = 0.f, height = 0.f;  // x, y = bottom-left corner
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    bool Contains(Vector2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
    static UIRect MinMax(float x0, float y0, float x1, float y1) { return {x0, y0, x1 - x0, y1 - y0}; }
    UIRect Intersect(const UIRect& o) const {
        float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
        float x1 = std::min(xMax(), o.xMax()), y1 = std::min(yMax(), o.yMax());
        return MinMax(x0, y0, std::max(x0, x1), std::max(y0, y1));
    }
};

// Borders of a 9-sliced sprite in sprite pixels.
struct UIInsets {
    float left = 0.f, right = 0.f, top = 0.f, bottom = 0.f;
    bool any() const { return left > 0 || right > 0 || top > 0 || bottom > 0; }
};

// One RGBA8 image that the UI pass turns into a GL texture. Row 0 is the top row.
class UITexturePage {
public:
    UITexturePage(int w, int h);
    ~UITexturePage();
    UITexturePage(const UITexturePage&) = delete;
    UITexturePage& operator=(const UITexturePage&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    uint8_t* pixels() { return pixels_.data(); }
    const uint8_t* pixels() const { return pixels_.data(); }
    uint64_t id() const { return id_; }
    // Bumped whenever pixels change; the renderer re-uploads when it differs from its copy.
    uint64_t version() const { return version_; }
    // The whole page changed.
    void MarkDirty() {
        ++version_;
        wholeSince_ = version_;
    }
    // Only this rectangle (pixels, row 0 at the top) changed, so an upload may send just it.
    void MarkDirty(int x, int y, int w, int h);

    struct DirtyRect {
        int x = 0, y = 0, width = 0, height = 0;
    };
    // Calls fn(rect) for each rectangle changed after `version` and returns true, or returns
    // false (calling nothing) when only a whole upload brings a copy of that version up to date.
    template <class Fn>
    bool ForEachDirtySince(uint64_t version, Fn&& fn) const {
        if (version >= version_) return true;
        if (version < wholeSince_ || version_ - version > kDirtyLog) return false;
        for (uint64_t v = version + 1; v <= version_; ++v) fn(dirty_[v % kDirtyLog]);
        return true;
    }

    // Ids of pages freed since the last call (so the renderer can delete their textures).
    static std::vector<uint64_t> TakeReleased();
    // The same into a kept buffer (cleared first).
    static void TakeReleased(std::vector<uint64_t>& out);
    // Pages freed so far, ever: a change means pointers kept to pages may dangle.
    static uint64_t releasedCount();

private:
    int width_, height_;
    std::vector<uint8_t> pixels_;
    uint64_t id_;
    uint64_t version_ = 1;
    uint64_t wholeSince_ = 1;  // the last version that changed more than a logged rectangle
    static constexpr uint64_t kDirtyLog = 64;
    DirtyRect dirty_[kDirtyLog];  // the rectangle of version v sits at v % kDirtyLog
};

// Shelf packer for atlas pages.
class UIShelfPacker {
public:
    UIShelfPacker(int w, int h, int padding) : w_(w), h_(h), pad_(padding) {}
    // Top-left corner of a free w×h area (padding kept around it), or false when full.
    bool Pack(int w, int h, int& outX, int& outY);

private:
    int w_, h_, pad_;
    int shelfY_ = 0, shelfH_ = 0, cursorX_ = 0;
};

}  // namespace td
