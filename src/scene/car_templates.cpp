/*
 * Turns the car data into templates that can be spawned. LoadCarSpecs reads each car into a
 * CarSpec with its meshes already built; RegisterCarTemplates matches those specs to the
 * catalogue's template names and registers functions that run BuildCar on a root object. Settings
 * come in layers: built-in values, then the file's shared blocks, then what the car itself names.
 * The player and computer variants of a car share one constant spec and its meshes, so nothing may
 * alter a spec per car. The data is read and checked before the first car template is registered.
 */
#include "scene/car_templates.h"
#include "scene/opponent_templates.h"

#include <map>

#include "engine/audio/audio_source.h"
#include "engine/audio/sound_library.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/primitives.h"
#include "engine/ui/ui.h"
#include "services/prefab_manager.h"
#include "vehicles/health_bar.h"
#include "vehicles/car_engine_sound.h"
#include "vehicles/car_health.h"
#include "vehicles/car_user_control.h"
#include "vehicles/trail_effect.h"
#include "vehicles/out_of_bounds.h"
#include "vehicles/under_attack.h"
#include "scene/skidmark_setup.h"
#include "weapons/car_fire_control.h"

namespace td {

namespace {

using Palette = std::map<std::string, Color>;

// The base is taken by value, so a car's own colours are laid over a private copy of the shared
// palette. A car that names "rim" replaces it for itself alone, and a missing node hands the base
// back unchanged.
Palette ReadPalette(const DataNode& node, Palette base = {}) {
    if (!node.Exists()) return base;
    for (const std::string& key : node.Keys()) base[key] = node[key].ToColor();
    return base;
}

// Text starting with '#' is read as a literal colour and anything else must be a palette name. The
// length test comes first so that the first character is looked at only when there is one.
Color PartColor(const DataNode& node, const Palette& palette) {
    const std::string name = node.String();
    if (!name.empty() && name[0] == '#') return node.ToColor();
    auto it = palette.find(name);
    if (it == palette.end()) node.Fail("unknown colour name '" + name + "'");
    return it->second;
}

float Positive(const DataNode& node) {
    float v = node.Float();
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused along with zero and negative numbers.
    if (!(v > 0.f)) node.Fail("must be greater than 0");
    return v;
}

// Appends one shape to the builder it is given. LoadCarSpecs passes the same builder for all parts
// of a car, so the whole body ends up as a single mesh with the colours inside it.
void AddPart(MeshBuilder& b, const DataNode& part, const Palette& palette) {
    const std::string shape = part["shape"].String();
    const Vector3 at = part["at"].Vec3();
    const Color color = PartColor(part["color"], palette);
    const Quaternion rot = part.Has("rot") ? Quat::Euler(part["rot"].Vec3()) : kQuatIdentity;
    if (shape == "box")
        b.Box(at, part["size"].Vec3(), color, rot);
    else if (shape == "wedge")
        b.Wedge(at, part["size"].Vec3(), color, rot);
    else if (shape == "cylinder")
        b.Cylinder(at, Positive(part["radius"]), Positive(part["height"]), color, 12, rot);
    else if (shape == "cone")
        b.Cone(at, Positive(part["radius"]), Positive(part["height"]), color, 12, rot);
    else if (shape == "sphere")
        b.Sphere(at, Positive(part["radius"]), color, 10, 7, rot);
    else
        part["shape"].Fail("unknown shape '" + shape + "' (box, wedge, cylinder, cone or sphere)");
}

std::shared_ptr<Mesh> WheelMesh(const std::string& name, const CarWheelSpec& w, const Palette& palette, Color hub,
                                float side) {
    // A quarter turn about z lays the upright cylinder on its side, so its axis runs along the
    // car's x like an axle.
    const Quaternion axle = Quat::Euler(0.f, 0.f, 90.f);
    MeshBuilder b;
    // at() throws on a missing key, but LoadCarSpecs has already required "tyre" and "rim" in the
    // shared palette, and car palettes start from that one.
    b.Cylinder(kVec3Zero, w.radius, w.width, palette.at("tyre"), 14, axle);
    // The side (-1 left, 1 right) puts the hub on the outer face. With the default width of 0.4
    // the tyre's face is at 0.2, the hub's centre at 0.205 and the rim bar's at 0.23, so each
    // layer shows in front of the last.
    b.Cylinder({side * (w.width * 0.5f + 0.005f), 0.f, 0.f}, w.radius * 0.58f, 0.04f, hub, 10, axle);
    b.Box({side * (w.width * 0.5f + 0.03f), 0.f, 0.f}, {0.03f, w.radius * 0.9f, 0.12f}, palette.at("rim"));
    return b.Build(name);
}

// The wheel's stand-in in the shadow map: the tyre with fewer sides and without the hub, which
// stands out from it by a few centimetres, under one shadow-map texel in a match. The forty
// wheels of a match were nearly a third of the map's triangles.
std::shared_ptr<Mesh> WheelShadowMesh(const std::string& name, const CarWheelSpec& w) {
    MeshBuilder b;
    // Radius, width and axle turn must stay those of the visible tyre, or the shadow would no
    // longer fit the wheel. Without a hub the shape is symmetric, so one mesh does for both sides.
    b.Cylinder(kVec3Zero, w.radius, w.width, Color::White(), 10, Quat::Euler(0.f, 0.f, 90.f));
    return b.Build(name);
}

CarDriveType ReadDriveType(const DataNode& n) {
    const std::string s = n.String();
    if (s == "FrontWheelDrive") return CarDriveType::FrontWheelDrive;
    if (s == "BackWheelDrive") return CarDriveType::BackWheelDrive;
    if (s == "FourWheelDrive") return CarDriveType::FourWheelDrive;
    n.Fail("expected FrontWheelDrive, BackWheelDrive or FourWheelDrive");
}

SpeedType ReadSpeedType(const DataNode& n) {
    const std::string s = n.String();
    if (s == "MPH") return SpeedType::MPH;
    if (s == "KPH") return SpeedType::KPH;
    n.Fail("expected MPH or KPH");
}

// The incoming tuning holds the fallback for each field. LoadCarSpecs first reads the shared block
// over the built-in values and then each car over that result: with reverseTorque 800 built in and
// 900 in the shared block, a car that leaves it out gets 900.
CarTuning ReadTuning(const DataNode& n, CarTuning t) {
    if (!n.Exists()) return t;
    // These fields are read by helpers that take no fallback, so they are touched only when
    // present.
    if (n.Has("driveType")) t.driveType = ReadDriveType(n["driveType"]);
    if (n.Has("centreOfMass")) t.centreOfMass = n["centreOfMass"].Vec3();
    t.maximumSteerAngle = n["maximumSteerAngle"].Float(t.maximumSteerAngle);
    t.steerHelper = n["steerHelper"].Float(t.steerHelper);
    t.tractionControl = n["tractionControl"].Float(t.tractionControl);
    t.fullTorqueOverAllWheels = n["fullTorqueOverAllWheels"].Float(t.fullTorqueOverAllWheels);
    t.reverseTorque = n["reverseTorque"].Float(t.reverseTorque);
    t.maxHandbrakeTorque = n["maxHandbrakeTorque"].Float(t.maxHandbrakeTorque);
    t.downforce = n["downforce"].Float(t.downforce);
    if (n.Has("speedType")) t.speedType = ReadSpeedType(n["speedType"]);
    t.revRangeBoundary = n["revRangeBoundary"].Float(t.revRangeBoundary);
    t.slipLimit = n["slipLimit"].Float(t.slipLimit);
    t.brakeTorque = n["brakeTorque"].Float(t.brakeTorque);
    // Checked on the merged value. An inherited one has passed this test already or is the
    // built-in 0.3, so a failure here comes from this node's own entry.
    if (t.tractionControl < 0.f || t.tractionControl > 1.f) n["tractionControl"].Fail("must be within 0 … 1");
    return t;
}

// Layers wheel values in the same way as ReadTuning. Sizes and spring values go through Positive
// only when given, because the inherited ones are already valid.
CarWheelSpec ReadWheels(const DataNode& n, CarWheelSpec w) {
    if (!n.Exists()) return w;
    if (n.Has("radius")) w.radius = Positive(n["radius"]);
    if (n.Has("width")) w.width = Positive(n["width"]);
    if (n.Has("x")) w.x = Positive(n["x"]);
    // Axle positions are offsets along z from the car's origin and may be negative, as the default
    // rear of -1.3 is, so they are not held to be positive.
    w.front = n["front"].Float(w.front);
    w.rear = n["rear"].Float(w.rear);
    if (n.Has("suspensionDistance")) w.suspensionDistance = Positive(n["suspensionDistance"]);
    if (n.Has("spring")) w.spring = Positive(n["spring"]);
    if (n.Has("damper")) w.damper = Positive(n["damper"]);
    w.targetPosition = n["targetPosition"].Float(w.targetPosition);
    if (n.Has("mass")) w.mass = Positive(n["mass"]);
    if (n.Has("forwardStiffness")) w.forwardStiffness = Positive(n["forwardStiffness"]);
    if (n.Has("sidewaysStiffness")) w.sidewaysStiffness = Positive(n["sidewaysStiffness"]);
    w.rollInfluence = n["rollInfluence"].Float(w.rollInfluence);
    // Compares the merged values, so a car that moves just one axle is checked against the
    // inherited other one: a rear of 1.4 with the default front of 1.3 fails.
    if (w.front <= w.rear) n["front"].Fail("front axle must be ahead of the rear axle");
    return w;
}

// kTrails fills this struct by position. Moving or inserting a field shifts the numbers in all
// three rows without a compile error.
struct TrailLook {
    const char* name;
    Color color;
    float sizeMin, sizeMax, lifeMin, lifeMax, speedMin, speedMax, gravity;
};

// Indexed by arena style: grass, snow, desert.
const TrailLook kTrails[3] = {
    {"TrailGrass", {0.66f, 0.56f, 0.38f, 0.8f}, 0.5f, 0.9f, 0.5f, 0.9f, 0.6f, 1.6f, -0.05f},
    {"TrailSnow", {0.96f, 0.99f, 1.f, 0.95f}, 0.3f, 0.6f, 0.4f, 0.7f, 1.5f, 3.f, 0.35f},
    {"TrailDesert", {0.91f, 0.79f, 0.55f, 0.85f}, 0.6f, 1.1f, 0.7f, 1.2f, 0.5f, 1.4f, -0.03f},
};

void AddTrail(GameObject& root, const CarSpec& spec, const TrailLook& look) {
    GameObject& go = GameObject::Create(look.name, &root.transform());
    // Puts the emitter low and just behind the rear axle. With the default wheels z is -1.3 - 0.45
    // * 0.6 = -1.57.
    go.transform().SetLocalPosition({0.f, 0.15f, spec.wheels.rear - spec.wheels.radius * 0.6f});
    go.transform().SetLocalEulerAngles({-25.f, 180.f, 0.f});
    auto& ps = go.AddComponent<ParticleSystem>();
    ps.loop = true;
    ps.duration = 1.f;
    // No particles come from time alone at this rate; the trail stays empty until other code
    // raises it.
    ps.rateOverTime = 0.f;
    ps.startLifetime = {look.lifeMin, look.lifeMax};
    ps.startSpeed = {look.speedMin, look.speedMax};
    ps.startSize = {look.sizeMin, look.sizeMax};
    ps.startRotation = {0.f, 360.f};
    ps.startColor = look.color;
    // The steps stay white and change only alpha, so the hue comes from startColor while the puff
    // thins out to nothing instead of vanishing at once.
    ps.colorOverLifetime = {{0.f, Color::White()}, {0.6f, Color(1.f, 1.f, 1.f, 0.6f)}, {1.f, Color(1.f, 1.f, 1.f, 0.f)}};
    ps.sizeOverLifetimeEnd = 2.2f;
    ps.gravityModifier = look.gravity;
    ps.drag = 1.5f;
    ps.shapeAngle = 35.f;
    // A hull 2 wide gives a radius of 0.7, which keeps the source within the car's width.
    ps.shapeRadius = spec.hullSize.x * 0.35f;
    ps.maxParticles = 120;
    // In world space the puffs stay where they were left; in local space they would be dragged
    // along with the car.
    ps.simulationSpace = ParticleSystemSimulationSpace::World;
    go.AddComponent<TrailEffect>();
    // Every car carries all three looks, so each starts switched off until the one for the arena
    // is chosen.
    go.SetActive(false);
}

void BuildHealthBar(GameObject& root) {
    // Added first but wired up at the end of the function, once the child widgets it points to
    // exist. The 100 by 10 fill inside the 104 by 14 background leaves an even border of 2, and
    // the tick holder has the fill's size so that marks line up with it.
    auto& bar = root.AddComponent<HealthBar>();
    auto& group = root.AddComponent<UIWidget>();
    group.SetDimensions(110.f, 40.f);

    GameObject& back = GameObject::Create("Bar", &root.transform());
    auto& bg = back.AddComponent<UISprite>();
    bg.SetSprite("bar_bg");
    bg.type = UISprite::Type::Sliced;
    bg.SetDimensions(104.f, 14.f);
    bg.depth = 0;
    GameObject& fillGo = GameObject::Create("Fill", &back.transform());
    auto& fill = fillGo.AddComponent<UISprite>();
    fill.SetSprite("bar_fill_green");
    fill.type = UISprite::Type::Filled;
    fill.SetDimensions(100.f, 10.f);
    fill.depth = 1;
    auto& slider = back.AddComponent<UISlider>();
    slider.foregroundWidget = &fill;
    GameObject& ticks = GameObject::Create("Ticks", &back.transform());
    ticks.AddComponent<UIWidget>().SetDimensions(100.f, 10.f);
    ticks.GetComponent<UIWidget>()->depth = 2;

    GameObject& nameGo = GameObject::Create("Name", &root.transform());
    nameGo.transform().SetLocalPosition({6.f, 20.f, 0.f});
    auto& name = nameGo.AddComponent<UILabel>();
    name.SetDimensions(96.f, 22.f);
    name.fontSize = 18;
    name.outline = true;
    name.outlineColor = Color(1.f, 1.f, 1.f, 0.85f);

    GameObject& flagGo = GameObject::Create("Flag", &root.transform());
    flagGo.transform().SetLocalPosition({-48.f, 20.f, 0.f});
    auto& flag = flagGo.AddComponent<UISprite>();
    flag.SetDimensions(18.f, 18.f);

    bar.carName = &name;
    bar.healthSlider = &slider;
    bar.foreGroundAnchor = &ticks.transform();
    bar.flagImage = &flag;
    bar.flagSprites = {"flag", "star", "badge_red", "badge_blue", "badge_gold", "badge_purple"};
    // Looked up when a bar is built, not when its template is registered, so the tick template has
    // to be known by then.
    bar.foreGroundObj = Prefabs::Find("BloodUITick");
}

void BuildHealthBarTick(GameObject& root) {
    auto& tick = root.AddComponent<UISprite>();
    tick.SetSprite("tick");
    tick.SetDimensions(2.f, 10.f);
    // Higher than the background (0), the fill (1) and the tick holder (2), so the marks stay
    // visible on a full bar.
    tick.depth = 3;
}

}  // namespace

std::vector<CarSpec> LoadCarSpecs(const DataNode& root) {
    const CarTuning tuningDefaults = ReadTuning(root["tuningDefaults"], CarTuning{});
    const CarWheelSpec wheelDefaults = ReadWheels(root["wheelDefaults"], CarWheelSpec{});
    const Palette shared = ReadPalette(root["shared"]);
    for (const char* needed : {"tyre", "rim"})
        if (!shared.count(needed)) root["shared"].Fail(std::string("needs the colour '") + needed + "'");

    const DataNode cars = root["cars"];
    if (cars.Size() == 0) cars.Fail("must list at least one car");
    std::vector<CarSpec> specs;
    for (size_t i = 0; i < cars.Size(); ++i) {
        const DataNode car = cars[i];
        CarSpec spec;
        spec.id = car["id"].String();
        // Ids are fixed by position: the first entry must carry CatalogueId(1), the second
        // CatalogueId(2). Reordering or removing a car therefore means renumbering those after it.
        if (spec.id != CatalogueId(int(i) + 1)) car["id"].Fail("expected \"" + CatalogueId(int(i) + 1) + "\"");
        spec.name = car["name"].String(spec.id);
        const Palette palette = ReadPalette(car["colors"], shared);
        spec.hullCenter = car["hull"]["center"].Vec3();
        spec.hullSize = car["hull"]["size"].Vec3();
        spec.gunMount = car["gunMount"].Vec3();
        spec.wheels = ReadWheels(car["wheels"], wheelDefaults);
        spec.tuning = ReadTuning(car["tuning"], tuningDefaults);
        spec.destroyEffect = car["destroyEffect"].String(root["destroyEffect"].String(""));

        const DataNode parts = car["parts"];
        if (parts.Size() == 0) parts.Fail("must list at least one part");
        MeshBuilder body;
        for (size_t p = 0; p < parts.Size(); ++p) AddPart(body, parts[p], palette);
        spec.bodyMesh = body.Build("Car" + spec.id);
        // The hub colour is read straight from the car's own wheels node, since CarWheelSpec has
        // no field for it, and falls back to the rim colour.
        const Color hub = car["wheels"].Has("hub") ? PartColor(car["wheels"]["hub"], palette) : palette.at("rim");
        spec.wheelMeshLeft = WheelMesh("Car" + spec.id + "WheelL", spec.wheels, palette, hub, -1.f);
        spec.wheelMeshRight = WheelMesh("Car" + spec.id + "WheelR", spec.wheels, palette, hub, 1.f);
        spec.wheelShadowMesh = WheelShadowMesh("Car" + spec.id + "WheelShadow", spec.wheels);
        specs.push_back(std::move(spec));
    }
    return specs;
}

void BuildCar(GameObject& root, const CarSpec& spec, bool isAI) {
    root.SetLayer(LayerMask::NameToLayer("Car"));

    auto& body = root.AddComponent<Rigidbody>();
    body.SetMass(1500.f);
    body.SetAngularDrag(0.3f);
    auto& hull = root.AddComponent<BoxCollider>();
    hull.SetSize(spec.hullSize);
    hull.SetCenter(spec.hullCenter);

    GameObject& model = GameObject::Create("Body", &root.transform());
    model.AddComponent<MeshFilter>(spec.bodyMesh);
    model.AddComponent<MeshRenderer>(Material::Lit());

    GameObject& trigger = GameObject::Create(kCarBodyTriggerName, &root.transform());
    trigger.SetTag("UnderAttack");
    trigger.SetLayer(LayerMask::NameToLayer("UnderAttack"));
    auto& sense = trigger.AddComponent<BoxCollider>();
    sense.SetTrigger(true);
    // Adds 0.3 to the full size, so the sensing box reaches 0.15 beyond the hull on each side. It
    // sits on a child because it needs a layer and tag other than the solid hull's.
    sense.SetSize(spec.hullSize + Vector3(0.3f));
    sense.SetCenter(spec.hullCenter);
    trigger.AddComponent<UnderAttack>();

    GameObject& mount = GameObject::Create(kCarGunMountName, &root.transform());
    mount.transform().SetLocalPosition(spec.gunMount);

    auto& car = root.AddComponent<CarController>();
    const CarWheelSpec& w = spec.wheels;
    // Wheels rest on every layer but these. Leaving "UnderAttack" in would let them meet the car's
    // own sensing box.
    const int wheelMask = ~LayerMask::GetMask({"UnderAttack", "Bullet", "Pickup", "Effect", "Navigator"});
    const char* names[4] = {"FL", "FR", "RL", "RR"};
    for (int i = 0; i < 4; ++i) {
        // Even indices are left and the first two are front, matching the names: index 2 is RL, at
        // -x on the rear axle.
        const float x = (i % 2 == 0) ? -w.x : w.x;
        const float z = i < 2 ? w.front : w.rear;
        GameObject& wheelGo = GameObject::Create(std::string("Wheel") + names[i], &root.transform());
        // Raises the collider by the part of the suspension in use at the target position. With
        // the defaults it sits at 0.45 + 0.25 * 0.5 = 0.575, while the visible wheel starts at
        // 0.45 and so touches the ground at y = 0.
        wheelGo.transform().SetLocalPosition({x, w.radius + w.suspensionDistance * w.targetPosition, z});
        auto& wc = wheelGo.AddComponent<WheelCollider>();
        wc.radius = w.radius;
        wc.mass = w.mass;
        wc.suspensionDistance = w.suspensionDistance;
        wc.suspensionSpring = {w.spring, w.damper, w.targetPosition};
        wc.forwardFriction.stiffness = w.forwardStiffness;
        wc.sidewaysFriction.stiffness = w.sidewaysStiffness;
        wc.rollInfluence = w.rollInfluence;
        wc.layerMask = wheelMask;

        GameObject& visual = GameObject::Create(std::string("WheelMesh") + names[i], &root.transform());
        visual.transform().SetLocalPosition({x, w.radius, z});
        visual.AddComponent<MeshFilter>(i % 2 == 0 ? spec.wheelMeshLeft : spec.wheelMeshRight);
        visual.AddComponent<MeshRenderer>(Material::Lit()).shadowMesh = spec.wheelShadowMesh;

        // Both arrays use the same index, so collider and visible wheel stay paired.
        car.m_WheelColliders[size_t(i)] = &wc;
        car.m_WheelMeshes[size_t(i)] = &visual;
    }
    // Must list the wheels in the order of the loop above: FL, FR, RL, RR.
    const float skidX[4] = {-w.x, w.x, -w.x, w.x}, skidZ[4] = {w.front, w.front, w.rear, w.rear};
    AddWheelSkidmarks(root, skidX, skidZ);

    car.isAI = isAI;
    car.carBodyTrigger = &trigger;
    car.carTypeId = spec.id;
    const CarTuning& t = spec.tuning;
    car.m_CarDriveType = t.driveType;
    car.m_CentreOfMassOffset = t.centreOfMass;
    car.m_MaximumSteerAngle = t.maximumSteerAngle;
    car.m_SteerHelper = t.steerHelper;
    car.m_TractionControl = t.tractionControl;
    car.m_FullTorqueOverAllWheels = t.fullTorqueOverAllWheels;
    car.m_ReverseTorque = t.reverseTorque;
    car.m_MaxHandbrakeTorque = t.maxHandbrakeTorque;
    car.m_Downforce = t.downforce;
    car.m_SpeedType = t.speedType;
    car.m_RevRangeBoundary = t.revRangeBoundary;
    car.m_SlipLimit = t.slipLimit;
    car.m_BrakeTorque = t.brakeTorque;
    for (const TrailLook& look : kTrails) {
        AddTrail(root, spec, look);
        // Finds the trail by its name among the root's children, so no other child may share it.
        // The list keeps the order of kTrails, which is the arena style's index.
        car.trailEffects.push_back(&root.transform().Find(look.name)->gameObject());
    }

    // The gun is mounted on the car's first frame.
    root.AddComponent<CarFireControl>().gunAddPos = &mount.transform();

    auto& health = root.AddComponent<CarHealth>();
    root.AddComponent<OutOfBounds>();
    // Resolved when the car is made, so the effects may register after the cars.
    if (!spec.destroyEffect.empty()) health.wreckExplosion = Prefabs::Find(spec.destroyEffect);

    if (isAI) AddAIDriver(root);

    // Driving input and engine sound belong to the player's variant alone; computer cars got their
    // driver just above.
    if (!isAI) {
        root.AddComponent<CarUserControl>();
        auto& source = root.AddComponent<AudioSource>();
        source.clip = SoundLibrary::Get("engine_loop");
        source.loop = true;
        source.volume = 0.3f;
        source.playOnAwake = true;
        root.AddComponent<CarEngineSound>();
    }
}

void RegisterCarTemplates() {
    RegisterOpponentTemplates();
    const std::vector<CarSpec> loaded = LoadCarSpecs(DataFiles::Load("cars.json"));
    LoadSkidmarkLook(DataFiles::Load("cars.json"));
    const DataNode catalogue = DataFiles::Load("catalogue.json");

    // Each spec is copied once into shared storage. The copy holds the same mesh pointers, so no
    // geometry is duplicated.
    std::map<std::string, std::shared_ptr<const CarSpec>> byId;
    for (const CarSpec& spec : loaded) byId[spec.id] = std::make_shared<const CarSpec>(spec);

    struct Entry {
        std::string templateName;
        std::shared_ptr<const CarSpec> spec;
        bool isAI;
    };
    // All catalogue entries are collected and resolved before any is registered, so an unknown id
    // stops the load without leaving half of the cars available.
    std::vector<Entry> entries;
    for (const auto& [listName, isAI] : {std::pair{"cars", false}, std::pair{"aiCars", true}}) {
        const DataNode list = catalogue[listName];
        for (size_t i = 0; i < list.Size(); ++i) {
            const std::string id = list[i]["id"].String();
            auto it = byId.find(id);
            if (it == byId.end()) list[i]["id"].Fail("no car \"" + id + "\" in cars.json");
            entries.push_back({list[i]["template"].String(), it->second, isAI});
        }
    }
    const std::string barName = catalogue["bloodUI"].String();

    // The function holds its own shared pointer to the spec, which keeps it alive after the local
    // lists here are gone.
    for (const Entry& e : entries)
        Prefabs::Register({e.templateName, [spec = e.spec, isAI = e.isAI](GameObject& root) { BuildCar(root, *spec, isAI); }});
    Prefabs::Register({"BloodUITick", BuildHealthBarTick});
    Prefabs::Register({barName, BuildHealthBar});
}

}  // namespace td
