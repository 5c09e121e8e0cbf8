// The "arena" screenshot: one arena (--arena grass|snow|desert) seen from above, lit, with its
// obstacles, prop spots, spawn points, waypoints and both pickup looks marked.
#pragma once

#include <string>

namespace td {

class World;

void RegisterArenaScenario();
// Throws when the name is not one of the arenas, or the arena's file is bad.
void BuildArenaScenario(World& world, const std::string& arenaName);

}  // namespace td
