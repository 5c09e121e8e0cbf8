// The shipped arenas and their checks, a built arena, and the game scene's wiring.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "engine/nav/nav_mesh.h"
#include "engine/physics/collider.h"
#include "engine/physics/layer_mask.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "match/game_manager.h"
#include "match/game_world.h"
#include "state/spawn_item.h"
#include "progress/data_manager.h"
#include "scene/arena_builder.h"
#include "scene/arena_parts.h"
#include "scene/game_scene.h"
#include "services/prefab_manager.h"
#include "support/headless_world.h"
#include "support/nav_checks.h"
#include "ui/gold_counter.h"

namespace td {
namespace {

TEST(Arenas, ShippedArenasAreSpreadOutAndBakeANavigationMesh) {
    testing::HeadlessWorld hw;
    for (const char* name : kArenaNames) {
        SCOPED_TRACE(name);
        ArenaData a = ArenaData::LoadNamed(name);
        EXPECT_GE(a.spawnPoints.size(), 12u);
        EXPECT_GE(a.waypoints.size(), 16u);
        EXPECT_GE(a.size.x, 100.f);
        auto nav = BakeArenaNavMesh(a);
        ASSERT_NE(nav, nullptr);
        BuiltArena built{};
        hw.BuildScene([&](World& w) { built = BuildArena(w, a, HealthPickupPrefab(), nav); });
        built.world->gameObject().SetActive(true);
        built.light->SetActive(true);
        EXPECT_EQ(built.world->spawnItems.size(), a.spawnPoints.size());
        EXPECT_NE(built.light->GetComponent<Light>(), nullptr);
        // Every blocker is a static collider tagged for the wall handling and the bullets.
        auto colliders = built.world->gameObject().GetComponentsInChildren<BoxCollider>();
        int obstacles = 0;
        for (BoxCollider* c : colliders) obstacles += c->CompareTag("StaticObstacle") ? 1 : 0;
        EXPECT_EQ(obstacles, int(a.walls.size() + a.obstacles.size() + 4));
        // Ground and walls draw from one mesh each; every obstacle draws on its own (so it can
        // fade) on the obstacle layer, and all their shadows come from one merged caster there.
        auto renderers = built.world->gameObject().GetComponentsInChildren<MeshRenderer>();
        EXPECT_EQ(renderers.size(), a.obstacles.size() + 3);
        int casters = 0, scenery = 0, sceneryCasting = 0;
        for (MeshRenderer* r : renderers) {
            const bool onSceneryLayer = r->gameObject().layer() == LayerMask::NameToLayer("StaticObstacle");
            if (r->shadowsOnly) {
                ++casters;
                // With the scenery, so a view that leaves the scenery out loses its shadows too.
                EXPECT_TRUE(onSceneryLayer);
                continue;
            }
            if (!onSceneryLayer) continue;
            ++scenery;
            sceneryCasting += r->castShadows ? 1 : 0;
        }
        EXPECT_EQ(casters, 1);
        EXPECT_EQ(scenery, int(a.obstacles.size()));
        EXPECT_EQ(sceneryCasting, 0);
        // Cars can drive between any two spawn points.
        NavMeshPath path;
        const Vector3 from = a.spawnPoints.front(), to = a.spawnPoints.back();
        EXPECT_TRUE(NavMesh::CalculatePath(from, to, path));
        EXPECT_TRUE(path.complete);
        DestroyImmediate(&built.world->gameObject());
        DestroyImmediate(built.light);
        NavMesh::Remove(name);
    }
}

// On a shipped arena's mesh (many polygons round its obstacles) the nearest polygon and point are
// Detour's own answer bit for bit, at the drivers' and the planner's sizes, inside the arena,
// over and under its walls and beyond them.
TEST(Arenas, NearestPolygonOnAShippedArenaIsDetoursOwnAnswer) {
    testing::HeadlessWorld hw;
    for (const char* name : kArenaNames) {
        SCOPED_TRACE(name);
        const ArenaData a = ArenaData::LoadNamed(name);
        auto mesh = BakeArenaNavMesh(a);
        ASSERT_NE(mesh, nullptr);
        int found = 0;
        const float hx = a.halfX() + 6.f, hz = a.halfZ() + 6.f;
        for (float y : {-3.f, 0.f, 0.5f, 2.5f, 9.f})
            for (float x = -hx; x <= hx; x += 1.3f)
                for (float z = -hz; z <= hz; z += 1.3f)
                    for (const Vector3& ext : {Vector3(1.5f, 1.5f, 1.5f), Vector3(2.f, 2.f, 2.f), Vector3(3.f, 3.f, 3.f)}) {
                        bool hit = false;
                        ASSERT_TRUE(testing::SameNearestAsDetour(*mesh, Vector3(x, y, z), ext, hit));
                        found += hit ? 1 : 0;
                    }
        EXPECT_GT(found, 10000);
    }
}

TEST(Arenas, BadLayoutsStopWithFileAndField) {
    testing::ResetEngineState();  // the data folder, when this test runs on its own
    // The cases start from a shipped layout and break one thing each. They reach into it by index,
    // so grass must keep enough spawn points, waypoints and obstacles for those edits to work.
    nlohmann::json base = nlohmann::json::parse(std::ifstream(DataFiles::PathOf("arenas/grass.json")));
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> edit;
        const char* message;
    };
    // The first case puts point 1 at point 0's place plus 5 along the first coordinate, which
    // makes the distance exactly the 5.0 m in the message, under the 8.0 m limit. The second sets
    // a rock right on point 3. The fourth erases from index 3 on, so 3 waypoints are left.
    const Case cases[] = {
        {"spawn points too close", [](nlohmann::json& j) { j["spawnPoints"][1] = {j["spawnPoints"][0][0].get<float>() + 5.f, j["spawnPoints"][0][1]}; },
         "spawnPoints[1]: 5.0 m from spawnPoints[0], closer than 8.0 m"},
        {"spawn point on a rock", [](nlohmann::json& j) { j["obstacles"][0] = {{"kind", "rock"}, {"at", j["spawnPoints"][3]}}; },
         "spawnPoints[3]: too close to obstacles[0]"},
        {"too few spawn points", [](nlohmann::json& j) { j["spawnPoints"] = nlohmann::json::array({{0, 0}}); },
         "spawnPoints: needs at least 12 spawn points, has 1"},
        {"too few waypoints", [](nlohmann::json& j) { j["waypoints"].erase(j["waypoints"].begin() + 3, j["waypoints"].end()); },
         "waypoints: needs at least 16 waypoints, has 3"},
        {"unknown obstacle", [](nlohmann::json& j) { j["obstacles"][2]["kind"] = "volcano"; },
         "obstacles[2].kind: unknown obstacle kind"},
        {"spawn outside", [](nlohmann::json& j) { j["spawnPoints"][0] = {90, 0}; }, "spawnPoints[0]: lies outside"},
        {"no palette colour", [](nlohmann::json& j) { j["palette"].erase("rock"); }, "palette.rock"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so that edits do not pile up and an earlier error cannot
        // hide the one under test.
        nlohmann::json j = base;
        c.edit(j);
        try {
            // The path is only the name that errors are reported under. The text comes from the
            // edited copy, and no such file is read here.
            ArenaData::Load(DataNode::Parse(j.dump(), "data/arenas/grass.json"));
            ADD_FAILURE() << "loaded";
        } catch (const DataError& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find("data/arenas/grass.json: "), std::string::npos) << m;
            // Looks for a part of the message, as some cases give only its beginning or just the
            // field, such as palette.rock.
            EXPECT_NE(m.find(c.message), std::string::npos) << m;
        }
    }
}

TEST(GameScene, EverySingletonIsReachableAndOneArenaStandsBehindTheMenu) {
    testing::HeadlessWorld hw;
    GameSceneData data = GameSceneData::Load();
    hw.BuildScene([&](World& w) { BuildGameScene(w, data); });
    hw.StepFrame();
    ASSERT_NE(hw.world().GetService<GameManager>(), nullptr);
    EXPECT_NE(World::Current()->GetService<PrefabManager>(), nullptr);
    EXPECT_NE(World::Current()->GetService<DataManager>(), nullptr);
    GameManager& gm = *hw.world().GetService<GameManager>();
    ASSERT_EQ(gm.gameWorlds.size(), 3u);
    ASSERT_EQ(gm.gameWorldLights.size(), 3u);
    EXPECT_NE(hw.world().FindObjectOfType<GoldCounter>(true), nullptr);
    EXPECT_NE(gm.match.healthBarTransform, nullptr);
    EXPECT_NE(gm.match.edgeArrowTrans, nullptr);
    EXPECT_NE(gm.match.gameWorldTrans, nullptr);
    int active = 0;
    for (size_t i = 0; i < 3; ++i) {
        active += gm.gameWorlds[i]->gameObject().activeSelf() ? 1 : 0;
        EXPECT_EQ(gm.gameWorlds[i]->gameObject().activeSelf(), gm.gameWorldLights[i]->activeSelf());
    }
    EXPECT_EQ(active, 1);
    EXPECT_EQ(NavMeshSystem::Of(hw.world()).activeName(), "grass");
    // Drawing an arena switches its navigation mesh on with it.
    Random::InitState(3);
    gm.StartNewGame();
    EXPECT_EQ(NavMeshSystem::Of(hw.world()).activeName(), kArenaNames[size_t(gm.match.gameStyle)]);
}

}  // namespace
}  // namespace td
