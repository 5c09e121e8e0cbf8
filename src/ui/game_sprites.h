// The game's own sprite recipes (treasure boxes, badges, chips, the menu's icons). Installed with
// the toolkit's built-ins on first use, and again after the atlas is cleared.
#pragma once

namespace td {

// Idempotent: the scene registration calls it, and so does the test world.
void RegisterGameSprites();

}  // namespace td
