#include "scene/scenes.h"

#include "engine/app/application.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "scene/game_scene.h"
#include "scene/start_scene.h"
#include "ui/game_sprites.h"

namespace td {

void RegisterGameScenes() {
    RegisterGameSprites();
    // Cameras project onto the asked size even with no window (a window then keeps it current).
    Screen::SetSize(Application::options().width, Application::options().height);
    SceneManager::Register("start", SceneBuilder{nullptr, [](World& w, std::shared_ptr<void>) { BuildStartScene(w); }});
    // The game scene synthesizes its sounds, draws its sprites, reads its arenas and bakes their
    // navigation meshes off the main thread.
    SceneManager::Register(
        "game", SceneBuilder{[](const std::function<void(float)>& progress) -> std::shared_ptr<void> {
                                 return PrepareGameScene(progress);
                             },
                             [](World& w, std::shared_ptr<void> prepared) {
                                 if (prepared)
                                     BuildGameScene(w, *std::static_pointer_cast<GameSceneData>(prepared));
                                 else
                                     BuildGameScene(w);
                             }});
}

void BuildStartScene(World& world) {
    world.CreateGameObject("StartRoot");
    GameObject& cam = world.CreateGameObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<Camera>().backgroundColor = Color(0.12f, 0.16f, 0.26f, 1.f);
    BuildLoadingScreen(world);
}

}  // namespace td
