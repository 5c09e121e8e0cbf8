// A small match scene: the real services, three little arenas of twelve spawn points each, a
// gold label with its pulse and counter, the start-up report, a recording haptics fake, and a tiny car template under the player
// car's catalogue name.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/ui.h"
#include "match/game_manager.h"
#include "match/game_world.h"
#include "state/spawn_item.h"
#include "state/way_point.h"
#include "platform/services.h"
#include "progress/data_manager.h"
#include "scene/services_scene.h"
#include "scene/startup_analytics.h"
#include "support/fake_haptics.h"
#include "support/fake_outside_services.h"
#include "support/headless_world.h"
#include "ui/gold_counter.h"
#include "vehicles/car_controller.h"
#include "vehicles/car_health.h"
#include "vehicles/under_attack.h"

namespace td::testing {

// A car reduced to what the match needs: controller, health and a body trigger with its id.
inline void BuildTestCar(GameObject& root) {
    root.AddComponent<Rigidbody>().SetKinematic(true);
    auto& car = root.AddComponent<CarController>();
    root.AddComponent<CarHealth>();
    GameObject& body = GameObject::Create("Body", &root.transform());
    body.SetTag("UnderAttack");
    auto& box = body.AddComponent<BoxCollider>();
    box.SetTrigger(true);
    box.SetSize({2.f, 1.5f, 4.f});
    body.AddComponent<UnderAttack>();
    car.carBodyTrigger = &body;
}

inline GameWorld& BuildTestArena(World& w, const std::string& name, int spawns, float xOffset) {
    GameObject& root = w.CreateGameObject(name);
    GameWorld& gw = root.AddComponent<GameWorld>();
    for (int i = 0; i < spawns; ++i) {
        GameObject& s = w.CreateGameObject("Spawn " + std::to_string(i), &root.transform());
        // Rows of four, 10 units apart. i / 4 divides as integers before the cast, so spawn 7
        // stands in column 3 of row 1, at x = xOffset + 30 and z = 10.
        s.transform().SetPosition({xOffset + 10.f * float(i % 4), 0.3f, 10.f * float(i / 4)});
        gw.spawnItems.push_back(&s.AddComponent<SpawnItem>());
    }
    for (int i = 0; i < 4; ++i) {
        GameObject& p = w.CreateGameObject("Waypoint " + std::to_string(i), &root.transform());
        gw.wayPointItems.push_back(&p.AddComponent<WayPoint>());
    }
    return gw;
}

// Members are built in this order and destroyed in reverse, so hw outlives the fakes and the log
// capture. The raw pointers own nothing; the constructor fills them, and they are good only as
// long as the objects they point to.
struct MatchFixture {
    HeadlessWorld hw;
    OutsideFakes fakes;
    FakeHaptics* haptics = nullptr;
    Debug::Capture log;
    GameManager* gm = nullptr;
    UILabel* gold = nullptr;
    TweenScale* pulse = nullptr;
    GoldCounter* counter = nullptr;

    explicit MatchFixture(int storedGold = 0, bool returningPlayer = false) {
        auto h = std::make_unique<FakeHaptics>();
        // Taken before the move, which leaves h null; from then on the services own the fake and
        // this pointer only watches it.
        haptics = h.get();
        platform::Services::Current().haptics = std::move(h);
        // The key reads against its name: 1 is stored for a player who has been here before, and
        // for a new player nothing is stored here.
        if (returningPlayer) hw.prefs().SetInt("IsNewPlayer", 1);
        hw.prefs().SetInt("Gold", storedGold);
        // Haptics, preferences and the car template are all in place before the scene is built, so
        // that whatever looks for them while it starts finds them.
        Prefabs::Register({"PlayerCar001", BuildTestCar});
        hw.BuildScene([&](World& w) {
            BuildServices(w);
            GameObject& label = w.CreateGameObject("GoldLabel");
            label.AddComponent<UIRoot>();
            gold = &label.AddComponent<UILabel>();
            pulse = &label.AddComponent<TweenScale>();
            pulse->from = Vector3(1.3f);
            pulse->duration = 0.3f;
            pulse->SetEnabled(false);
            counter = &label.AddComponent<GoldCounter>();
            std::vector<GameWorld*> worlds;
            std::vector<GameObject*> lights;
            const char* names[] = {"Grass", "Snow", "Desert"};
            for (int i = 0; i < 3; ++i) {
                // The arenas start at x = 0, 100 and 200 and their spawns span 30 units, so 70
                // units lie between neighbours and no two spawns coincide.
                worlds.push_back(&BuildTestArena(w, std::string(names[i]) + " World", 12, 100.f * float(i)));
                lights.push_back(&w.CreateGameObject(std::string(names[i]) + " Light"));
            }
            GameObject& cars = w.CreateGameObject("GameWorld");
            GameObject& manager = w.CreateGameObject("GameManager");
            gm = &manager.AddComponent<GameManager>();
            manager.AddComponent<StartupAnalytics>();
            // The two lists share an index: world 1 and light 1 are both Snow.
            gm->gameWorlds.assign(worlds.begin(), worlds.end());
            gm->gameWorldLights.assign(lights.begin(), lights.end());
            gm->match.gameWorldTrans = &cars.transform();
        });
    }

    // Names of the events that reached the attribution service, in order.
    std::vector<std::string> Events() const {
        std::vector<std::string> out;
        // In an entry that starts "attribution.TrackEvent(af_open," the prefix is 23 characters
        // long and the comma is at 30, so the 7 characters from 23 on are the name. With no comma
        // the count wraps to a huge number and substr takes the rest of the entry.
        const std::string prefix = "attribution.TrackEvent(";
        for (const auto& c : fakes.log->calls)
            if (c.rfind(prefix, 0) == 0) out.push_back(c.substr(prefix.size(), c.find(',') - prefix.size()));
        return out;
    }
    int FreeSpawns(const GameWorld& w) const {
        int n = 0;
        for (SpawnItem* s : w.spawnItems) n += s->IsSpawnEnable() ? 1 : 0;
        return n;
    }
};

}  // namespace td::testing
