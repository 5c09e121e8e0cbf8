/*
 * Drops lines below the minimum level, then under one mutex hands each to the current capture and,
 * unless quiet, prints it to stderr. Captures chain through previous_, so nested ones must be
 * destroyed in reverse order of creation.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <mutex>

namespace td {

namespace {
std::mutex gLogMutex;
LogLevel gMinLevel = LogLevel::Info;
bool gQuiet = false;
}  // namespace

Debug::Capture* Debug::capture_ = nullptr;

void Debug::SetMinimumLevel(LogLevel level) { gMinLevel = level; }
void Debug::SetQuiet(bool quiet) { gQuiet = quiet; }

void Debug::Write(LogLevel level, std::string_view text) {
    if (level < gMinLevel) return;
    std::lock_guard<std::mutex> lock(gLogMutex);
    // With nested captures only the innermost gets the line, even when quiet mode stops the
    // printing.
    if (capture_) capture_->lines_.push_back({level, std::string(text)});
    if (gQuiet) return;
    // Indexed by the numeric value of LogLevel, so the order must match the enum.
    static const char* const kPrefix[] = {"", "warning: ", "error: "};
    std::fprintf(stderr, "%s%.*s\n", kPrefix[int(level)], int(text.size()), text.data());
}

Debug::Capture::Capture() {
    std::lock_guard<std::mutex> lock(gLogMutex);
    previous_ = capture_;
    capture_ = this;
}

Debug::Capture::~Capture() {
    std::lock_guard<std::mutex> lock(gLogMutex);
    capture_ = previous_;
}

bool Debug::Capture::Contains(std::string_view fragment, LogLevel atLeast) const {
    for (const auto& l : lines_)
        if (l.level >= atLeast && l.text.find(fragment) != std::string::npos) return true;
    return false;
}

size_t Debug::Capture::Count(std::string_view fragment) const {
    size_t n = 0;
    for (const auto& l : lines_)
        if (l.text.find(fragment) != std::string::npos) ++n;
    return n;
}

}  // namespace td
