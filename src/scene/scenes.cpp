#include "scene/scenes.h"

#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/core/world.h"

namespace td {

void RegisterGameScenes() {
    SceneManager::Register("start", SceneBuilder{nullptr, [](World& w, std::shared_ptr<void>) { BuildStartScene(w); }});
    SceneManager::Register("game", SceneBuilder{nullptr, [](World& w, std::shared_ptr<void>) { BuildGameScene(w); }});
}

void BuildStartScene(World& world) { world.CreateGameObject("StartRoot"); }

void BuildGameScene(World& world) { world.CreateGameObject("GameRoot"); }

}  // namespace td
