/*
 * Stages a short firefight for a picture. The builder sets up templates, services, light, ground,
 * a match already in its running state and a camera, and has PlaceCar make six cars, each entered
 * in the match's car list. Cars given a gun id are also queued on the script object, which arms
 * them in its Start and sets two timed events going. This relies on the builder filling the
 * script's fields before that Start runs.
 */
#include "scene/weapons_scenario.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/render/scenario.h"
#include "engine/ui/ui.h"
#include "match/game_manager.h"
#include "scene/car_templates.h"
#include "scene/crash_props.h"
#include "scene/gun_templates.h"
#include "scene/services_scene.h"
#include "services/prefab_manager.h"
#include "vehicles/car_controller.h"
#include "vehicles/car_health.h"
#include "vehicles/under_attack.h"
#include "weapons/car_fire_control.h"
#include "weapons/effects_manager.h"
#include "weapons/gun_control.h"

namespace td {

namespace {

// Sets off the scripted moments of the picture.
class WeaponsScript : public Behaviour {
public:
    Ref<CarHealth> victim;
    Vector3 propAt{0.f};
    // Car and gun id, queued by PlaceCar while the scene is built and read once in Start.
    std::vector<std::pair<Ref<CarController>, std::string>> gunners;
    void Wire() override { templates_.Take(*this); }
    void Start() override {
        // The picture shows each gun once, so the gun is picked here instead of at random; the
        // profile store is awake by now, so the guns get their level-1 values.
        for (auto& [car, gunId] : gunners) {
            if (!car) continue;
            auto* gun = templates_->GetWeaponObj<GunControl>(gunId);
            if (!gun) continue;
            gun->InitLevelData(1);
            // A car without the named mount carries the gun on its root. The local position is
            // zeroed after the parenting because it counts from the new parent.
            Transform* mount = car->transform().Find(kCarGunMountName);
            gun->transform().SetParent(mount ? mount : &car->transform(), true);
            gun->transform().SetLocalPosition(kVec3Zero);
            gun->SetCarInfo(car.get());
        }
        // The victim falls to the first bullet that reaches it.
        DelayAction(0.1f, [this] {
            if (victim) victim->health = 1.f;
        });
        // A prop dropped under a car's nose once the blast pool exists.
        DelayAction(1.25f, [this] {
            // The spot was fixed while the scene was built, so the prop appears where the target's
            // nose was placed, wherever that car is now.
            GameObject* prop = Instantiate(*CrashPropPrefab("barrel", 0), propAt, kQuatIdentity);
            (void)prop;
        });
    }

private:
    Required<PrefabManager> templates_;
};

// `model` picks the template and `gameId` is the car's identity in the match; they may differ, as
// for the victim with model "007" and game id "006". An id the catalogue lacks yields its first
// car, so null means an empty list, an unregistered template or one without a CarController.
CarController* PlaceCar(PrefabManager& templates, GameManager& gm, WeaponsScript& script, const std::string& model,
                        const std::string& gameId, const std::string& name, const Vector3& at, float yaw,
                        const char* gunId) {
    auto* car = templates.GetPlayerAIObj<CarController>(model);
    if (!car) return nullptr;
    car->carTypeId = model;
    car->carGameId = gameId;
    if (car->carBodyTrigger)
        if (auto* id = car->carBodyTrigger->GetComponent<UnderAttack>()) id->SetUnderAttackGameId(gameId);
    car->transform().SetPositionAndRotation(at, Quat::Euler(0.f, yaw, 0.f));
    gm.match.carsInGame.push_back({gameId, name, 0, car});
    // Taken off every placed car, armed or not: guns here come from the script alone. A null gun
    // id leaves the car unarmed.
    if (auto* fire = car->GetComponent<CarFireControl>()) Destroy(fire);
    if (gunId) script.gunners.emplace_back(car, gunId);
    return car;
}

}  // namespace

void BuildWeaponsScenario(World& world) {
    RegisterWeaponTemplates();
    BuildServices(world);
    RegisterCarTemplates();
    RenderSettings::ambientLight = {0.58f, 0.6f, 0.66f, 1.f};

    GameObject& sun = world.CreateGameObject("Sun");
    Light& light = sun.AddComponent<Light>();
    light.intensity = 0.9f;
    light.shadowStrength = 0.65f;
    sun.transform().SetEulerAngles({55.f, 150.f, 0.f});

    GameObject& ground = world.CreateGameObject("Ground");
    ground.SetLayer(LayerMask::NameToLayer("Ground"));
    // The box is 1 high and centred at -0.5, so the surface the cars stand on is y = 0.
    ground.transform().SetPosition({0.f, -0.5f, 0.f});
    ground.AddComponent<BoxCollider>().SetSize({200.f, 1.f, 200.f});
    MeshBuilder field;
    field.Box({0.f, 0.f, 0.f}, {200.f, 1.f, 200.f}, {0.49f, 0.79f, 0.35f, 1.f});
    // Twenty lighter stripes, 10 apart and 4 deep. Each is 0.01 thick and centred at 0.505, so it
    // spans 0.5 to 0.51 and rests on the field's top instead of sharing its plane.
    for (int i = -10; i < 10; ++i) field.Box({0.f, 0.505f, float(i) * 10.f}, {200.f, 0.01f, 4.f}, {0.55f, 0.84f, 0.4f, 1.f});
    GameObject& fieldView = world.CreateGameObject("Field", &ground.transform());
    fieldView.AddComponent<MeshFilter>(field.Build("Field"));
    fieldView.AddComponent<MeshRenderer>(Material::Lit()).castShadows = false;

    world.CreateGameObject("Effects").AddComponent<EffectsManager>();
    GameObject& barRoot = world.CreateGameObject("BloodUIRoot");
    barRoot.AddComponent<UIRoot>().mode = UIRoot::Mode::WorldSpace;

    GameObject& gmGo = world.CreateGameObject("GameManager");
    auto& gm = gmGo.AddComponent<GameManager>();
    gm.match.healthBarTransform = &barRoot.transform();
    gm.match.mGameState = E_GameState::RunGame;

    // Without a PrefabManager the build ends here, before the cars, the script and the camera.
    PrefabManager* templates = world.FindObjectOfType<PrefabManager>();
    if (!templates) return;
    auto& script = world.CreateGameObject("Script").AddComponent<WeaponsScript>();
    // Two targets in the middle, four gunners around them (machine gun, gatling, rockets, cannon).
    CarController* target = PlaceCar(*templates, gm, script, "005", "005", "Target", {1.5f, 0.2f, 3.f}, 30.f, nullptr);
    CarController* victim = PlaceCar(*templates, gm, script, "007", "006", "Victim", {-4.f, 0.2f, -3.f}, -20.f, nullptr);
    // Each gunner's yaw turns it towards the middle: at x -14, z 10 a yaw of 120 degrees faces
    // (sin 120, cos 120), about (0.87, -0.5).
    PlaceCar(*templates, gm, script, "001", "001", "Muriel", {-14.f, 0.2f, 10.f}, 120.f, "001");
    PlaceCar(*templates, gm, script, "002", "002", "Castro", {15.f, 0.2f, 12.f}, -130.f, "002");
    PlaceCar(*templates, gm, script, "003", "003", "Murdock", {-14.f, 0.2f, -12.f}, 60.f, "003");
    PlaceCar(*templates, gm, script, "004", "004", "Wesley", {13.f, 0.2f, -10.f}, -60.f, "004");
    // The target soaks everything up.
    if (target)
        if (auto* h = target->GetComponent<CarHealth>()) h->healthMax = 100000.f;

    script.victim = victim ? victim->GetComponent<CarHealth>() : nullptr;
    // The target at (1.5, 0.2, 3) with yaw 30 faces about (0.5, 0, 0.87), which puts the prop near
    // (2.4, 0.2, 4.56).
    script.propAt = target ? target->transform().position() + target->transform().forward() * 1.8f : kVec3Zero;

    GameObject& camGo = world.CreateGameObject("Main Camera");
    camGo.SetTag("MainCamera");
    Camera& cam = camGo.AddComponent<Camera>();
    cam.fieldOfView = 50.f;
    cam.farClipPlane = 300.f;
    cam.backgroundColor = Color(0.56f, 0.83f, 1.f, 1.f);
    camGo.transform().SetPosition({0.f, 24.f, -30.f});
    camGo.transform().LookAt({0.f, 0.f, 0.5f});
}

void RegisterWeaponsScenario() {
    Scenarios::Register({"weapons", "four guns firing on two cars: tracers, rockets, shells, hits, a crash prop and a wreck",
                         BuildWeaponsScenario, 100});
}

}  // namespace td
