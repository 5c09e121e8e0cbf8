#include "scene/scenes.h"

#include "engine/app/application.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/screen.h"
#include "scene/services_scene.h"

namespace td {

void RegisterGameScenes() {
    // Cameras project onto the asked size even with no window (a window then keeps it current).
    Screen::SetSize(Application::options().width, Application::options().height);
    SceneManager::Register("start", SceneBuilder{nullptr, [](World& w, std::shared_ptr<void>) { BuildStartScene(w); }});
    SceneManager::Register("game", SceneBuilder{nullptr, [](World& w, std::shared_ptr<void>) { BuildGameScene(w); }});
}

void BuildStartScene(World& world) {
    world.CreateGameObject("StartRoot");
    GameObject& cam = world.CreateGameObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<Camera>().backgroundColor = Color(0.12f, 0.16f, 0.26f, 1.f);
}

void BuildGameScene(World& world) {
    world.CreateGameObject("GameRoot");
    BuildServices(world);
    GameObject& cam = world.CreateGameObject("Main Camera");
    cam.SetTag("MainCamera");
    Camera& c = cam.AddComponent<Camera>();
    c.backgroundColor = Color(0.56f, 0.83f, 1.f, 1.f);
    cam.transform().SetPosition({12.f, 35.f, -16.f});
    cam.transform().LookAt(kVec3Zero);
    GameObject& sun = world.CreateGameObject("Directional Light");
    sun.AddComponent<Light>();
    sun.transform().SetEulerAngles({50.f, 150.f, 0.f});
}

}  // namespace td
