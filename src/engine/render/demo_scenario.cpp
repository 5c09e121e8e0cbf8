// The "demo" picture: a patch of arena with a car, props and a spray of sparks, in the game's
// bright low-poly look. It shows the renderer's pieces working together.
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/primitives.h"
#include "engine/render/scenario.h"

namespace td {

namespace {

// Builds a fresh mesh and material on each call and leaves the builder untouched, so one shape can
// be placed several times. The material is white, which lets the builder's colours show unchanged.
GameObject& Model(World& world, const std::string& name, const MeshBuilder& b, const Vector3& pos, float yaw = 0.f) {
    GameObject& go = world.CreateGameObject(name);
    go.transform().SetPosition(pos);
    go.transform().SetEulerAngles({0.f, yaw, 0.f});
    go.AddComponent<MeshFilter>(b.Build(name));
    go.AddComponent<MeshRenderer>(Material::Lit());
    return go;
}

// The origin lies on the ground under the middle of the car, with the nose towards +z, so callers
// can place it at height zero.
MeshBuilder CarShape(const Color& body, const Color& trim) {
    MeshBuilder b;
    Color tyre = Color::Hex("#2b2b33"), glass = Color::Hex("#9fd8ff"), rim = Color::Hex("#d9d9de");
    b.Box({0.f, 0.55f, 0.f}, {1.9f, 0.6f, 3.6f}, body);
    b.Box({0.f, 1.1f, -0.3f}, {1.6f, 0.55f, 1.7f}, trim);
    // The cabin ends at z = -0.3 + 0.85 = 0.55, and the 0.06 thick glass centred at 0.58 starts
    // right there.
    b.Box({0.f, 1.1f, 0.58f}, {1.5f, 0.45f, 0.06f}, glass);
    b.Wedge({0.f, 0.95f, 1.35f}, {1.8f, 0.2f, 0.9f}, body);
    for (float x : {-0.95f, 0.95f})
        for (float z : {-1.15f, 1.15f}) {
            // Lays the upright cylinder on its side, so the axle runs along x; with centre height
            // equal to the radius of 0.42, the tyre touches the ground.
            Quaternion side = Quat::Euler(0.f, 0.f, 90.f);
            b.Cylinder({x, 0.42f, z}, 0.42f, 0.35f, tyre, 10, side);
            b.Cylinder({x * 1.08f, 0.42f, z}, 0.2f, 0.08f, rim, 8, side);
        }
    // Turret on the roof.
    b.Cylinder({0.f, 1.45f, -0.3f}, 0.35f, 0.2f, Color::Hex("#5a5f6b"), 10);
    // Spans z from -0.15 to 0.85, so its back end is buried in the turret, which reaches z = 0.05.
    b.Box({0.f, 1.5f, 0.35f}, {0.16f, 0.16f, 1.0f}, Color::Hex("#3a3d45"));
    return b;
}

}  // namespace

void BuildDemoScene(World& world) {
    // This setting is global rather than part of the world, so it stays after the scene until
    // something resets it.
    RenderSettings::ambientLight = Color::Hex("#8a93a8");

    GameObject& camGo = world.CreateGameObject("Main Camera");
    // Camera::main finds the camera by this tag.
    camGo.SetTag("MainCamera");
    Camera& cam = camGo.AddComponent<Camera>();
    cam.fieldOfView = 40.f;
    cam.backgroundColor = Color::Hex("#8fd3ff");
    camGo.transform().SetPosition({9.f, 13.f, -15.f});
    // Aims from the current position, so the position has to be set first.
    camGo.transform().LookAt({0.f, 0.5f, 1.f});

    GameObject& sun = world.CreateGameObject("Sun");
    Light& light = sun.AddComponent<Light>();
    light.intensity = 0.85f;
    light.shadowStrength = 0.75f;
    // The 50 degree pitch tips the forward axis, along which the light shines, down towards the
    // ground.
    sun.transform().SetEulerAngles({50.f, 150.f, 0.f});

    MeshBuilder ground;
    ground.Box({0.f, -0.25f, 0.f}, {60.f, 0.5f, 60.f}, Color::Hex("#7cc95a"));
    // The strip's top is at 0.01 and the grass's at 0; at equal heights the two surfaces would
    // flicker through each other.
    ground.Box({0.f, -0.24f, 2.f}, {6.f, 0.5f, 60.f}, Color::Hex("#c9b27c"));
    // Model has just added the renderer, so the pointer can be used without a check.
    Model(world, "Ground", ground, kVec3Zero).GetComponent<MeshRenderer>()->castShadows = false;

    Model(world, "Red car", CarShape(Color::Hex("#e8433a"), Color::Hex("#f7f3e8")), {-1.2f, 0.f, 0.5f}, 20.f);
    Model(world, "Blue car", CarShape(Color::Hex("#3a7be8"), Color::Hex("#ffd23f")), {3.8f, 0.f, 5.5f}, -120.f);

    MeshBuilder barrel;
    barrel.Cylinder({0.f, 0.6f, 0.f}, 0.45f, 1.2f, Color::Hex("#e07b28"), 12);
    // The hoops are 0.02 wider than the barrel, so they stand out from its side instead of sharing
    // its surface.
    barrel.Cylinder({0.f, 0.35f, 0.f}, 0.47f, 0.1f, Color::Hex("#8a4a18"), 12);
    barrel.Cylinder({0.f, 0.85f, 0.f}, 0.47f, 0.1f, Color::Hex("#8a4a18"), 12);
    Model(world, "Barrel", barrel, {2.6f, 0.f, -1.8f});
    Model(world, "Barrel 2", barrel, {3.5f, 0.f, -1.2f});

    MeshBuilder hay;
    // Lying on its side, the bale needs its centre at its radius, 0.7, to rest on the ground.
    hay.Cylinder({0.f, 0.7f, 0.f}, 0.7f, 1.4f, Color::Hex("#f1cf5b"), 12, Quat::Euler(0.f, 0.f, 90.f));
    Model(world, "Hay", hay, {-4.5f, 0.f, 4.f}, 30.f);

    MeshBuilder tree;
    tree.Cylinder({0.f, 0.5f, 0.f}, 0.2f, 1.f, Color::Hex("#7a4e2d"), 8);
    tree.Cone({0.f, 1.6f, 0.f}, 1.1f, 1.6f, Color::Hex("#2f9e4f"), 8);
    tree.Cone({0.f, 2.5f, 0.f}, 0.8f, 1.3f, Color::Hex("#3cb860"), 8);
    Model(world, "Pine", tree, {-6.f, 0.f, 8.f});
    Model(world, "Pine 2", tree, {7.5f, 0.f, 10.f}, 40.f);

    MeshBuilder rock;
    rock.Sphere({0.f, 0.4f, 0.f}, 0.8f, Color::Hex("#a3a8b3"), 7, 5);
    Model(world, "Rock", rock, {-3.5f, 0.f, -2.5f}, 15.f);

    MeshBuilder ramp;
    ramp.Wedge({0.f, 0.5f, 0.f}, {3.f, 1.f, 3.f}, Color::Hex("#e9e3d0"));
    Model(world, "Ramp", ramp, {5.5f, 0.f, 1.f}, 90.f);

    GameObject& sparks = world.CreateGameObject("Sparks");
    sparks.transform().SetPosition({0.2f, 1.6f, 2.f});
    // Turns the emitter's forward axis from +z to straight up.
    sparks.transform().SetEulerAngles({-90.f, 0.f, 0.f});
    ParticleSystem& ps = sparks.AddComponent<ParticleSystem>();
    ps.loop = true;
    ps.duration = 1.f;
    ps.rateOverTime = 60.f;
    ps.bursts = {{0.f, 30}};
    ps.startLifetime = {0.5f, 0.9f};
    ps.startSpeed = {3.f, 6.f};
    ps.startSize = {0.25f, 0.45f};
    ps.shapeAngle = 30.f;
    ps.gravityModifier = 0.8f;
    ps.simulationSpace = ParticleSystemSimulationSpace::World;
    ps.startColor = Color::Hex("#fff2a8");
    // The last colour has zero alpha, so sparks fade out instead of vanishing abruptly.
    ps.colorOverLifetime = {
        {0.f, Color::Hex("#ffffff")}, {0.5f, Color::Hex("#ffb13d")}, {1.f, Color::Hex("#ff4d1a00")}};
    ps.sizeOverLifetimeEnd = 0.4f;
}

void RegisterDemoScenario() {
    // Passes the builder as a function without calling it here.
    Scenarios::Register({"demo", "a lit, shadowed patch of arena with cars, props and sparks", BuildDemoScene, 30});
}

}  // namespace td
