/*
 * Builds the game scene and puts the player's car behind the tallest tree of the first arena,
 * without running a match start. ParkBehindTree does the staging in Start: it finds the tree,
 * takes the car from the templates, enters it into the match's state by hand and switches the
 * camera to it. If the managers, the arena, the tree or the car is missing, it returns and leaves
 * the menu up.
 */
#include "scene/occluded_scenario.h"

#include "camera/camera_manager.h"
#include "engine/core/engine.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/scenario.h"
#include "match/game_manager.h"
#include "match/game_world.h"
#include "progress/data_manager.h"
#include "scene/scenes.h"
#include "services/prefab_manager.h"
#include "ui/menu_panel.h"
#include "vehicles/car_controller.h"

namespace td {

// Height is judged by the vertical extent of the world bounds, among renderers whose object name
// starts with "Tree ". Inactive objects are searched too, and the first of equals wins.
Transform* LargestTree(Transform& arenaRoot) {
    Transform* best = nullptr;
    float tallest = 0.f;
    for (MeshRenderer* r : arenaRoot.gameObject().GetComponentsInChildren<MeshRenderer>(true)) {
        if (r->gameObject().name().rfind("Tree ", 0) != 0) continue;
        Bounds b;
        if (r->GetWorldBounds(b) && b.extents.y > tallest) {
            tallest = b.extents.y;
            best = &r->transform();
        }
    }
    return best;
}

namespace {

// The player's car, taken from its template as a match would, parked on the far side of the tree
// from the match camera, during the countdown (when the car stands still).
class ParkBehindTree : public Behaviour {
public:
    void Wire() override { templates_.Take(*this); }
    void Start() override {
        GameManager* gm = Find<GameManager>(*this);
        CameraManager* director = Find<CameraManager>(*this);
        if (!gm || !director || gm->gameWorlds.empty() || !gm->gameWorlds[0]) return;
        Transform* tree = LargestTree(gm->gameWorlds[0]->transform());
        if (!tree) return;
        const std::string carId = DataManager::CurrentPlayerId();
        CarController* car = templates_->GetPlayerObj<CarController>(carId);
        if (!car) return;
        if (gm->menuPanel) gm->menuPanel->Hide(true);
        // Away from the camera, on the ground.
        const Vector3 away = Vec3::Normalized(Vector3(-director->offset.x, 0.f, -director->offset.z));
        // The camera's offset is flattened and reversed, so tree and car line up with the view;
        // the car starts 0.3 above the tree's base height.
        const Vector3 at = tree->position() + away * 3.4f + Vector3(0.f, 0.3f, 0.f);
        car->transform().SetParent(gm->match.gameWorldTrans.get(), true);
        car->transform().SetPositionAndRotation(at, Quat::LookRotation(away));
        car->carTypeId = carId;
        car->carGameId = kPlayerGameId;
        // The match has to know the car both as the player and as an entry in the list of cars.
        gm->match.mPlayer = car;
        gm->match.carsInGame.push_back({kPlayerGameId, DataManager::PlayerName(), 0, car});
        director->SwitchToGame(at, true);
    }

private:
    Required<PrefabManager> templates_;
};

}  // namespace

void BuildOccludedScenario(World& world) {
    BuildGameScene(world);
    world.CreateGameObject("ParkBehindTree").AddComponent<ParkBehindTree>();
}

void RegisterOccludedScenario() {
    Scenarios::Register({"occluded", "the player's car parked behind the grass arena's largest tree, seen through it",
                         BuildOccludedScenario, 60});
}

}  // namespace td
