/*
 * Builds an open grass field where one car drives itself on scripted stick input while a chase
 * camera follows it past parked cars. The build function creates services, templates, light,
 * ground, match state and camera, but leaves the cars to DriveSetup, whose Start runs later. That
 * Start enters the player's car in the match list, attaches ScriptedStick to it, parks the other
 * models and finally gives ChaseView its target. Until then the camera has nothing to follow.
 * ScriptedStick never touches the car itself; it only overrides the input axes.
 */
#include "scene/drive_scenario.h"

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/render/scenario.h"
#include "engine/ui/ui.h"
#include "match/game_manager.h"
#include "progress/data_manager.h"
#include "scene/car_templates.h"
#include "scene/gun_templates.h"
#include "scene/services_scene.h"
#include "services/prefab_manager.h"
#include "vehicles/car_controller.h"

namespace td {

namespace {

// Sweeps the stick: straight on, then a long right-hand curve.
class ScriptedStick : public Behaviour {
public:
    // Sine and cosine of one angle keep the stick at full deflection throughout, so only its
    // direction changes.
    void FixedUpdate() override {
        t_ += Time::deltaTime;
        // Zero for the first 1.2 s, then 50 degrees per second up to 70, which is reached at 2.6
        // s. At 2.0 s the angle is 40 degrees, giving about 0.64 horizontal and 0.77 vertical.
        const float angle = t_ < 1.2f ? 0.f : std::min((t_ - 1.2f) * 50.f, 70.f);
        Input::SetAxisOverride("Horizontal", std::sin(angle * Mathf::Deg2Rad));
        Input::SetAxisOverride("Vertical", std::cos(angle * Mathf::Deg2Rad));
    }

private:
    float t_ = 0.f;
};

// Behind and above the car, looking a little ahead of it.
class ChaseView : public Behaviour {
public:
    Ref<Transform> target;
    // Runs in LateUpdate so that the camera reads the car's position after the frame's ordinary
    // updates.
    void LateUpdate() override {
        Transform* t = target.get();
        if (!t) return;
        // Height is dropped and the rest normalized, so a car pitching up or down doesn't swing
        // the camera.
        Vector3 flatForward = Vec3::Normalized(Vector3(t->forward().x, 0.f, t->forward().z));
        // The 11 units back follow the car's heading, but the sideways 4 is along world x and
        // stays put as the car turns.
        const Vector3 wanted = t->position() - flatForward * 11.f + Vector3(4.f, 7.5f, 0.f);
        // The first frame with a target jumps straight into place; later ones close a fraction of
        // the gap, about 7% at 60 frames per second.
        transform().SetPosition(started_ ? Vec3::Lerp(transform().position(), wanted, Time::deltaTime * 4.f) : wanted);
        started_ = true;
        transform().LookAt(t->position() + flatForward * 3.f + Vector3(0.f, 0.8f, 0.f));
    }

private:
    bool started_ = false;
};

// The cars come from the template lookup, which is awake only once the scene is built.
class DriveSetup : public Behaviour {
public:
    void Wire() override { templates_.Take(*this); }
    void Start() override {
        GameManager* gm = Find<GameManager>(*this);
        // Leaving early here or below means no cars are entered and the camera keeps a null
        // target, which ChaseView tolerates.
        if (!gm) return;
        CarController* player = templates_->GetPlayerObj<CarController>("003");
        if (!player) return;
        player->carTypeId = "003";
        // The same id goes into the match list entry below, so car and entry can be paired.
        player->carGameId = kPlayerGameId;
        player->transform().SetPosition({0.f, 0.2f, 0.f});
        gm->match.mPlayer = player;
        gm->match.carsInGame.push_back({kPlayerGameId, DataManager::PlayerName(), 0, player});
        player->gameObject().AddComponent<ScriptedStick>();

        // The other models parked along the right of the track.
        int n = 0;
        // n counts only cars really obtained, so a missing template leaves no gap in the ids,
        // names or parking places.
        for (int i = 1; i <= 9; ++i) {
            const std::string id = CatalogueId(i);
            if (id == "003") continue;
            auto* parked = templates_->GetPlayerAIObj<CarController>(id);
            if (!parked) continue;
            const std::string gameId = CatalogueId(++n);
            parked->carTypeId = id;
            parked->carGameId = gameId;
            // Odd cars stand at x = 15 and even ones at x = 9, each 7 further along z: the first
            // at (15, 11), the second at (9, 18).
            parked->transform().SetPositionAndRotation({9.f + float(n % 2) * 6.f, 0.2f, 4.f + float(n) * 7.f},
                                                        Quat::Euler(0.f, -60.f, 0.f));
            static const char* names[] = {"Muriel", "Castro", "Murdock", "Wesley", "Yolanda", "Sweety", "Jerome", "Magical"};
            gm->match.carsInGame.push_back({gameId, names[(n - 1) % 8], 0, parked});
        }

        // Relies on the build function having put a ChaseView on the object with exactly this
        // name.
        if (auto* view = GameObject::Find("Main Camera")) view->GetComponent<ChaseView>()->target = &player->transform();
    }

private:
    Required<PrefabManager> templates_;
};

}  // namespace

void BuildDriveScenario(World& world) {
    // The cars mount guns and the pools look their templates up, so these come first.
    RegisterWeaponTemplates();
    BuildServices(world);
    RegisterCarTemplates();
    RenderSettings::ambientLight = {0.56f, 0.6f, 0.68f, 1.f};

    GameObject& sun = world.CreateGameObject("Sun");
    Light& light = sun.AddComponent<Light>();
    light.intensity = 0.9f;
    light.shadowStrength = 0.7f;
    sun.transform().SetEulerAngles({50.f, 140.f, 0.f});

    // Grass with lighter stripes, so speed shows.
    GameObject& ground = world.CreateGameObject("Ground");
    ground.SetLayer(LayerMask::NameToLayer("Ground"));
    // The box is 1 high and centred at -0.5, which puts its top at y = 0, the level the cars are
    // placed just above.
    ground.transform().SetPosition({0.f, -0.5f, 0.f});
    ground.AddComponent<BoxCollider>().SetSize({400.f, 1.f, 400.f});
    MeshBuilder field;
    field.Box({0.f, 0.f, 0.f}, {400.f, 1.f, 400.f}, {0.49f, 0.79f, 0.35f, 1.f});
    // Flat quads, not thin boxes: box sides would draw dark seams across the field.
    auto strip = [&field](float x0, float x1, float z0, float z1, float y, const Color& c) {
        field.Quad({x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}, kVec3Up, c);
    };
    // Forty stripes, each 4 wide and 10 apart. Heights are local to the ground object, whose top
    // is at 0.5, so the stripes lie 0.003 above the grass and the track another 0.003 above them,
    // which keeps the surfaces from flickering through one another.
    for (int i = -20; i < 20; ++i)
        strip(-200.f, 200.f, float(i) * 10.f - 2.f, float(i) * 10.f + 2.f, 0.503f, {0.55f, 0.84f, 0.4f, 1.f});
    strip(-1.5f, 1.5f, -30.f, 90.f, 0.506f, {0.79f, 0.7f, 0.49f, 1.f});
    GameObject& fieldView = world.CreateGameObject("Field", &ground.transform());
    fieldView.AddComponent<MeshFilter>(field.Build("Field"));
    fieldView.AddComponent<MeshRenderer>(Material::Lit()).castShadows = false;

    GameObject& barRoot = world.CreateGameObject("BloodUIRoot");
    barRoot.AddComponent<UIRoot>().mode = UIRoot::Mode::WorldSpace;

    GameObject& gmGo = world.CreateGameObject("GameManager");
    auto& gm = gmGo.AddComponent<GameManager>();
    // Set during the build, before DriveSetup's Start adds cars to this same match.
    gm.match.healthBarTransform = &barRoot.transform();
    gm.match.gameStyle = E_GameStyle::StyleGrass;
    gm.match.mGameState = E_GameState::RunGame;

    GameObject& setup = world.CreateGameObject("DriveSetup");
    setup.AddComponent<DriveSetup>();
    GameObject& camGo = world.CreateGameObject("Main Camera");
    camGo.SetTag("MainCamera");
    Camera& cam = camGo.AddComponent<Camera>();
    cam.fieldOfView = 50.f;
    cam.farClipPlane = 400.f;
    cam.backgroundColor = {0.56f, 0.83f, 1.f, 1.f};
    camGo.AddComponent<ChaseView>();
}

void RegisterDriveScenario() {
    Scenarios::Register({"drive", "the player's car driving a curve on open ground past the other eight models",
                         BuildDriveScenario, 150});
}

}  // namespace td
