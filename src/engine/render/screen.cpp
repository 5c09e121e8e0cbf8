/*
 * Keeps the projection size at one pixel or more and ties its defaults to the static reset.
 */
#include "engine/render/screen.h"

#include "engine/core/static_reset.h"

namespace td {

void Screen::SetSize(int w, int h) {
    width = w < 1 ? 1 : w;
    height = h < 1 ? 1 : h;
}

void Screen::Reset() {
    width = kDefaultWidth;
    height = kDefaultHeight;
    fullScreen = false;
}

TD_STATIC_RESET([] { Screen::Reset(); });

}  // namespace td
