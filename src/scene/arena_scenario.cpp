/*
 * Sets up a view of one arena from above with its layout marked. The name is checked first, then
 * the data is loaded, a fixed camera placed, the arena built and switched on, and coloured markers
 * laid over it. Spawn and waypoint markers take their positions from the built objects, prop
 * markers from the data itself. Sample pickups hang under the first two spawn points, and a helper
 * component gives them their different looks once they start.
 */
#include "scene/arena_scenario.h"

#include <stdexcept>

#include "engine/app/application.h"
#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/render/scenario.h"
#include "match/game_world.h"
#include "match/health.h"
#include "state/spawn_item.h"
#include "state/way_point.h"
#include "scene/arena_builder.h"
#include "scene/arena_parts.h"
#include "scene/game_scene.h"

namespace td {

namespace {

void Marker(World& world, Transform* parent, const std::string& name, const MeshBuilder& b, const Vector3& at) {
    GameObject& go = world.CreateGameObject(name, parent);
    go.transform().SetPosition(at);
    go.AddComponent<MeshFilter>(b.Build(name));
    auto& r = go.AddComponent<MeshRenderer>(Material::Lit());
    r.castShadows = false;
}

// Pickups choose their look when they wake; the picture shows one of each.
class ShowBothPickupLooks : public Behaviour {
public:
    std::vector<Ref<Health>> pickups;
    // Runs in Start so that it overrides what the pickups chose on waking. The first gets a count
    // of 100 and the big mesh, a later one 50 and the small mesh; empty references are skipped.
    void Start() override {
        for (size_t i = 0; i < pickups.size(); ++i)
            if (Health* h = pickups[i].get(); h && h->meshFilter) {
                h->count = i == 0 ? 100 : 50;
                h->meshFilter->sharedMesh = i == 0 ? h->healthBig : h->healthSmall;
            }
    }
};

Color KindColor(const std::string& kind) {
    if (kind == "snowman") return {0.95f, 0.97f, 1.f, 1.f};
    if (kind == "drum") return {0.85f, 0.25f, 0.2f, 1.f};
    if (kind == "crate") return {0.75f, 0.52f, 0.3f, 1.f};
    return {0.95f, 0.5f, 0.15f, 1.f};  // barrel
}

}  // namespace

void BuildArenaScenario(World& world, const std::string& arenaName) {
    const std::string name = arenaName.empty() ? "grass" : arenaName;
    // Checked before loading, so a mistyped name gives the list of valid arenas instead of a file
    // error.
    bool known = false;
    for (const char* n : kArenaNames) known = known || name == n;
    if (!known) throw std::runtime_error("unknown arena '" + name + "' (grass, snow, desert)");
    const ArenaData data = ArenaData::LoadNamed(name);

    // The camera must exist before the arena's light is switched on below, because
    // ArenaLighting::OnEnable sets the sky colour only on a main camera it can find.
    GameObject& camGo = world.CreateGameObject("Main Camera");
    camGo.SetTag("MainCamera");
    Camera& cam = camGo.AddComponent<Camera>();
    cam.fieldOfView = 50.f;
    cam.farClipPlane = 400.f;
    // Looks down steeply: 128 up and 60 back from the target gives a distance of about 141, well
    // inside the far plane of 400.
    camGo.transform().SetPosition({0.f, 128.f, -66.f});
    camGo.transform().LookAt({0.f, 0.f, -6.f});

    BuiltArena built = BuildArena(world, data, HealthPickupPrefab(), BakeArenaNavMesh(data));
    built.world->gameObject().SetActive(true);
    built.light->SetActive(true);

    // Spawn points: a bright ring each; waypoints: small yellow posts; prop spots: the kind's
    // colour as a stand-in until the explosive props stand there.
    Transform* marks = &world.CreateGameObject("Markers").transform();
    for (SpawnItem* s : built.world->spawnItems) {
        // The inner disc's top is at 0.13 and the outer's at 0.10, so the darker one shows inside
        // and leaves a bright band from radius 1.6 to 2.4.
        MeshBuilder ring;
        ring.Cylinder({0.f, 0.05f, 0.f}, 2.4f, 0.1f, {0.1f, 0.85f, 1.f, 1.f}, 20);
        ring.Cylinder({0.f, 0.08f, 0.f}, 1.6f, 0.1f, {0.05f, 0.45f, 0.7f, 1.f}, 20);
        Marker(world, marks, "Spawn mark", ring, s->transform().position() - Vector3(0.f, 0.3f, 0.f));
    }
    for (WayPoint* w : built.world->wayPointItems) {
        MeshBuilder post;
        post.Cone({0.f, 0.6f, 0.f}, 0.6f, 1.2f, {1.f, 0.9f, 0.1f, 1.f}, 6);
        Marker(world, marks, "Waypoint mark", post, w->transform().position());
    }
    for (const ArenaPropSpot& p : data.propSpots) {
        MeshBuilder prop;
        prop.Cylinder({0.f, 0.6f, 0.f}, 0.55f, 1.2f, KindColor(p.kind), 10);
        prop.Cylinder({0.f, 1.25f, 0.f}, 0.3f, 0.1f, {0.2f, 0.2f, 0.22f, 1.f}, 8);
        Marker(world, marks, "Prop spot mark", prop, p.position);
    }
    // Both pickup looks, on the first two spawn points.
    auto& looks = marks->gameObject().AddComponent<ShowBothPickupLooks>();
    for (size_t i = 0; i < 2 && i < built.world->spawnItems.size(); ++i) {
        GameObject* pickup = Instantiate(*HealthPickupPrefab(), kVec3Zero, kQuatIdentity,
                                         &built.world->spawnItems[i]->transform());
        if (!pickup) continue;
        pickup->transform().SetLocalPosition(kVec3Zero);
        looks.pickups.push_back(pickup->GetComponent<Health>());
    }
}

void RegisterArenaScenario() {
    // The lambda reads the option when the scenario is built, not when it is registered.
    Scenarios::Register({"arena", "an arena from above (--arena grass|snow|desert): obstacles, prop spots, spawn points, waypoints, pickups",
                         [](World& w) { BuildArenaScenario(w, Application::options().arena); }, 20});
}

}  // namespace td
