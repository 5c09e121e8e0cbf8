// A small match for the computer drivers: a match manager with an arena of spawn points and
// waypoints, the opponent manager, a template lookup with one plain opponent template (no
// wheels, a kinematic body unless asked otherwise), the arrow canvas and an optional player car.
#pragma once

#include <vector>

#include "engine/physics/physics.h"
#include "engine/render/screen.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_sprite.h"
#include "match/game_manager.h"
#include "match/game_world.h"
#include "state/spawn_item.h"
#include "state/way_point.h"
#include "services/prefab_manager.h"
#include "support/headless_world.h"
#include "support/match_services.h"
#include "vehicles/car_ai_control.h"
#include "vehicles/car_ai_manager.h"
#include "vehicles/car_controller.h"
#include "vehicles/car_health.h"
#include "vehicles/under_attack.h"

namespace td::testing {

// Fills `root` in place with what the player and opponent templates share. The hull and the
// UnderAttack trigger are separate boxes on separate layers, and the trigger is 0.3 larger on
// every axis, so it reaches 0.15 past the hull on each side.
inline void BuildPlainCar(GameObject& root, bool kinematic) {
    // The opponents' ray mask is built from this same layer name, so cars can see one another.
    root.SetLayer(LayerMask::NameToLayer("Car"));
    auto& body = root.AddComponent<Rigidbody>();
    body.SetKinematic(kinematic);
    // The field has no floor, so a body that is not kinematic would otherwise drop away from where
    // a test put it.
    body.SetUseGravity(false);
    root.AddComponent<BoxCollider>().SetSize({2.f, 1.f, 4.f});
    GameObject& trigger = GameObject::Create("BodyTrigger", &root.transform());
    trigger.SetTag("UnderAttack");
    trigger.SetLayer(LayerMask::NameToLayer("UnderAttack"));
    auto& sense = trigger.AddComponent<BoxCollider>();
    sense.SetTrigger(true);
    sense.SetSize({2.3f, 1.3f, 4.3f});
    trigger.AddComponent<UnderAttack>();
    auto& car = root.AddComponent<CarController>();
    car.carBodyTrigger = &trigger;
    root.AddComponent<CarHealth>();
}

// The constructor leaves an empty match: no spawns, waypoints or cars. A test adds what it needs
// with the Add methods, then either calls a driver's methods directly or sets mGameState to
// RunGame and steps `hw`. The pointers refer to objects in that world and own nothing.
class AIField {
public:
    HeadlessWorld hw;
    GameManager* gm = nullptr;
    GameWorld* arena = nullptr;
    CarAIManager* manager = nullptr;
    PrefabManager* prefabs = nullptr;
    Transform* arrows = nullptr;
    const Prefab* arrowPrefab = nullptr;

    explicit AIField(bool kinematicCars = true) {
        arrowPrefab = Prefabs::Register({"TestEdgeTip", [](GameObject& r) {
                                             auto& s = r.AddComponent<UISprite>();
                                             s.spriteName = "arrow";
                                             s.SetDimensions(40.f, 40.f);
                                         }});
        // A local copy, so the builder below captures the pointer by value and not `this`. The
        // builders run later, whenever a template is instantiated, long after these locals are
        // gone.
        const Prefab* tip = arrowPrefab;
        const int carMask = LayerMask::GetMask("Car");
        Prefabs::Register({"TestAICar", [tip, carMask, kinematicCars](GameObject& r) {
                               BuildPlainCar(r, kinematicCars);
                               // Set in the opponent template alone; the player's template is the
                               // same body without a driver.
                               r.GetComponent<CarController>()->isAI = true;
                               auto& ai = r.AddComponent<CarAIControl>();
                               ai.edgeTipPrefab = tip;
                               // Matches the layer BuildPlainCar assigns. With another mask the
                               // rays would pass over the cars and plates of the tests.
                               ai.mCarLayers = carMask;
                           }});
        Prefabs::Register({"TestPlayerCar", [kinematicCars](GameObject& r) { BuildPlainCar(r, kinematicCars); }});

        GameObject& arrowsGo = hw.Create("EdgeArrows");
        // Works in screen pixels, which lets the arrow tests compare positions with screen edges
        // directly.
        arrowsGo.AddComponent<UIRoot>().mode = UIRoot::Mode::ScreenPixels;
        arrows = &arrowsGo.transform();

        GameObject& pmGo = hw.Create("PrefabManager");
        prefabs = &pmGo.AddComponent<PrefabManager>();
        prefabs->playerAIPrefabs = {{"001", "TestAICar"}};
        prefabs->playerPrefabs = {{"001", "", true, "TestPlayerCar"}};

        GameObject& arenaGo = hw.Create("Arena");
        arena = &arenaGo.AddComponent<GameWorld>();

        GameObject& gmGo = hw.Create("GameManager");
        gm = &AddMatchManager(gmGo);
        gm->match.edgeArrowTrans = arrows;
        // The arena is handed over while its lists are still empty; AddSpawn and AddWaypoint
        // append to it afterwards.
        gm->UseArena(arena);

        GameObject& mgrGo = hw.Create("CarAIManager");
        manager = &mgrGo.AddComponent<CarAIManager>();
        // The fifth and eighth entries are the same grey, so a colour alone does not identify an
        // entry.
        manager->arrowPalette = {{1, 0, 0, 1},       {1, 0.9215686f, 0.0156863f, 1}, {0, 1, 0, 1},
                                 {0, 0, 1, 1},       {0.5f, 0.5f, 0.5f, 1},          {0, 0, 0, 1},
                                 {1, 1, 1, 1},       {0.5f, 0.5f, 0.5f, 1},          {0, 1, 1, 1}};
    }

    // Being a child of the arena is not enough here: the item is also appended to the arena's list
    // by hand, in call order.
    void AddSpawn(const Vector3& at) {
        GameObject& go = hw.Create("Spawn", &arena->transform());
        go.transform().SetPosition(at);
        arena->spawnItems.push_back(&go.AddComponent<SpawnItem>());
    }
    // Returns the component so a test can compare a driver's target with its transform.
    WayPoint* AddWaypoint(const Vector3& at) {
        GameObject& go = hw.Create("WayPoint", &arena->transform());
        go.transform().SetPosition(at);
        WayPoint* wp = &go.AddComponent<WayPoint>();
        arena->wayPointItems.push_back(wp);
        return wp;
    }
    // The player is made known through match.mPlayer and is not listed with the manager. Its id
    // "000" stays clear of the opponents, whose numbers start at 1.
    CarController* AddPlayer(const Vector3& at) {
        GameObject* go = Instantiate(*Prefabs::Find("TestPlayerCar"));
        go->transform().SetPosition(at);
        CarController* car = go->GetComponent<CarController>();
        car->carGameId = "000";
        gm->match.mPlayer = car;
        return car;
    }
    // An opponent outside InitAICar, listed with the manager.
    CarAIControl* AddOpponent(const Vector3& at, float health = 100.f, float healthMax = 100.f) {
        GameObject* go = Instantiate(*Prefabs::Find("TestAICar"));
        go->transform().SetParent(&manager->transform(), true);
        // Placed after the change of parent, so `at` is where the car ends up.
        go->transform().SetPosition(at);
        CarAIControl* ai = go->GetComponent<CarAIControl>();
        // The driver's links to its health and controller must be filled by Instantiate itself, as
        // no frame has run yet.
        ai->carHealth->health = health;
        ai->carHealth->healthMax = healthMax;
        // Read before the car is appended: the first opponent gets number 1, the second 2.
        ai->carController->carGameId = CatalogueId(int(manager->playerAIs.size()) + 1);
        manager->playerAIs.emplace_back(ai);
        return ai;
    }
};

}  // namespace td::testing
