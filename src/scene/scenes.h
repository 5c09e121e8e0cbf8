// The game's scenes, registered with the scene manager the way a project lists its scene files.
#pragma once

namespace td {

class World;

// "start" (the loading screen) and "game" (menu, arena and match).
void RegisterGameScenes();

void BuildStartScene(World& world);
void BuildGameScene(World& world);

}  // namespace td
