// Which panels the keyboard and gamepad focus walks, and what Back, Previous and Next do on
// each: the scene's wiring of the toolkit's focus scopes onto the built panels.
#pragma once

namespace td {

class World;
struct PanelRefs;

// Marks every panel and dialog of the game scene as a focus scope (once; calling again changes
// nothing). Run after all panels are built.
void WireFocusScopes(World& world, const PanelRefs& panels);

}  // namespace td
