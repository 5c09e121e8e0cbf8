// The size of what cameras project onto, in pixels. A window keeps it in step with its drawable
// size; headless runs keep the configured size (the command line's --size), so projections still
// answer the way they would on screen.
#pragma once

namespace td {

struct Screen {
    static constexpr int kDefaultWidth = 1280;
    static constexpr int kDefaultHeight = 720;

    static inline int width = kDefaultWidth;
    static inline int height = kDefaultHeight;
    static inline bool fullScreen = false;

    // Sizes below one pixel are taken as one, so aspect ratios stay finite.
    static void SetSize(int w, int h);
    static void Reset();
};

}  // namespace td
