// The start scene: a camera and the loading screen, which brings in the game scene.
#pragma once

#include <functional>
#include <memory>

namespace td {

class World;
class LoadingPanel;
struct GameSceneData;

// The loading screen's widgets, wired to a LoadingPanel (returned).
LoadingPanel& BuildLoadingScreen(World& world);

// Everything the game scene needs that can be made without objects or GL, for the loading
// thread: sounds synthesized, sprites drawn (the menu panels' own too), arenas read and their
// navigation meshes baked.
// Throws DataError naming file and field.
std::shared_ptr<GameSceneData> PrepareGameScene(const std::function<void(float)>& progress);

// The "loading" screenshot: the loading screen part-way through its bar.
void RegisterLoadingScenario();

}  // namespace td
