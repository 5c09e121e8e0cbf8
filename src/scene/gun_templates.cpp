/*
 * Turns the gun and effect data into prefabs the game can spawn. Effects become particle prefabs
 * with the sound and lifetime components their kind calls for; each gun becomes a bullet prefab
 * and a gun prefab with meshes built from its numbers. Reading and checking happen at
 * registration, and the build callbacks capture only finished values, so bad data fails at load
 * and not when something is spawned. Effects must come first, because guns look up their hit
 * effect and muzzle flash by name and keep the prefab pointers.
 */
#include "scene/gun_templates.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/sound_library.h"
#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/primitives.h"
#include "progress/game_config.h"
#include "weapons/boom_item.h"
#include "weapons/impact_sound.h"
#include "weapons/bullet.h"
#include "weapons/crash_boom.h"
#include "weapons/destroy_on_particles_done.h"
#include "weapons/gun_control.h"

namespace td {

namespace {

// One constant for the check at load and for CarExplosionPrefab, so the name that is required and
// the name that is looked up cannot drift apart.
constexpr const char* kCarExplosion = "CarExplosion";

// Accepts three forms: a missing value gives the fallback, a single number gives a fixed value,
// and a two-element list gives a range. So 3 means always 3, and [2, 5] means between 2 and 5.
MinMaxFloat Range(const DataNode& n, float fallback) {
    if (!n.Exists()) return MinMaxFloat(fallback);
    if (n.IsArray()) {
        if (n.Size() != 2) n.Fail("expected [min, max]");
        return MinMaxFloat(n[0].Float(), n[1].Float());
    }
    return MinMaxFloat(n.Float());
}

ParticleSystemShape ShapeOf(const DataNode& n) {
    const std::string s = n.String("sphere");
    if (s == "sphere") return ParticleSystemShape::Sphere;
    if (s == "hemisphere") return ParticleSystemShape::Hemisphere;
    if (s == "cone") return ParticleSystemShape::Cone;
    // Fail does not return, which is why no value follows it here or at the end of GunTypeOf.
    n.Fail("expected \"sphere\", \"hemisphere\" or \"cone\"");
}

// One particle system's settings, read and checked.
struct SystemData {
    float duration = 0.5f;
    int burst = 10;
    float rate = 0.f;
    bool loop = false;
    MinMaxFloat lifetime{0.5f}, speed{3.f}, size{0.5f};
    float endSize = 1.f;
    Color color = Color::White();
    Gradient fade;
    float gravity = 0.f;
    float drag = 0.f;
    ParticleSystemShape shape = ParticleSystemShape::Sphere;
    float angle = 25.f;
    float radius = 0.1f;
    bool world = false;
    Vector3 tilt{0.f};
};

// Starts from the struct's defaults and passes each one as the fallback, so an effect lists only
// what differs. The fallbacks given to Range and the "sphere" in ShapeOf repeat the struct's
// values; change them together.
SystemData ReadSystem(const DataNode& n) {
    SystemData s;
    s.duration = n["duration"].Float(s.duration);
    s.burst = n["burst"].Int(s.burst);
    if (s.burst < 0) n["burst"].Fail("must not be negative");
    s.rate = n["rate"].Float(s.rate);
    s.loop = n["loop"].Bool(s.loop);
    s.lifetime = Range(n["lifetime"], 0.5f);
    // A lifetime of zero or less would give particles that are dead at birth, and a reversed pair
    // is no range.
    if (s.lifetime.min <= 0.f || s.lifetime.max < s.lifetime.min) n["lifetime"].Fail("expected positive seconds, min first");
    s.speed = Range(n["speed"], 3.f);
    s.size = Range(n["size"], 0.5f);
    s.endSize = n["endSize"].Float(s.endSize);
    if (n.Has("color")) s.color = n["color"].ToColor();
    if (n.Has("fade")) {
        DataNode f = n["fade"];
        if (!f.IsArray() || f.Size() < 2) f.Fail("expected at least two colours");
        // Spreads the colours evenly over the particle's life: three colours land at 0, 0.5 and 1.
        // The check for two or more also keeps the divisor from being zero.
        for (size_t i = 0; i < f.Size(); ++i) s.fade.keys.emplace_back(float(i) / float(f.Size() - 1), f[i].ToColor());
    }
    s.gravity = n["gravity"].Float(s.gravity);
    s.drag = n["drag"].Float(s.drag);
    s.shape = ShapeOf(n["shape"]);
    s.angle = n["angle"].Float(s.angle);
    s.radius = n["radius"].Float(s.radius);
    s.world = n["world"].Bool(s.world);
    if (n.Has("tilt")) s.tilt = n["tilt"].Vec3();
    return s;
}

// Copies checked settings onto a live component. It runs for each spawned instance, so it does no
// reading or checking of its own.
void Apply(ParticleSystem& ps, const SystemData& s) {
    ps.duration = s.duration;
    ps.loop = s.loop;
    ps.playOnAwake = true;
    ps.startLifetime = s.lifetime;
    ps.startSpeed = s.speed;
    ps.startSize = s.size;
    ps.sizeOverLifetimeEnd = s.endSize;
    ps.startColor = s.color;
    ps.colorOverLifetime = s.fade;
    ps.gravityModifier = s.gravity;
    ps.drag = s.drag;
    ps.shape = s.shape;
    ps.shapeAngle = s.angle;
    ps.shapeRadius = s.radius;
    ps.simulationSpace = s.world ? ParticleSystemSimulationSpace::World : ParticleSystemSimulationSpace::Local;
    ps.rateOverTime = s.rate;
    // Cleared first so that the burst set here is the only one. A burst of 0 adds no entry and
    // leaves the system to its steady rate.
    ps.bursts.clear();
    if (s.burst > 0) ps.bursts.push_back({0.f, s.burst});
    // Room for two bursts plus two seconds of steady emission, never under 64. The default burst
    // of 10 with no rate needs 20 and gets 64; a burst of 50 at 40 per second gets 180.
    ps.maxParticles = std::max(64, s.burst * 2 + int(s.rate * 2.f));
}

// The first system sits on the root (a muzzle flash's gun looks for it there), the others on
// children, each turned by its tilt.
void AddSystems(GameObject& root, const std::vector<SystemData>& systems) {
    for (size_t i = 0; i < systems.size(); ++i) {
        GameObject* host = &root;
        if (i > 0) {
            host = &GameObject::Create("Fx" + std::to_string(i), &root.transform());
            // The child copies the root's layer as it is now, so callers must set the root's layer
            // before calling this.
            host->SetLayer(root.layer());
        }
        // For the first system this turns the root itself, so its tilt carries over to the
        // children, whose own tilts are relative to it.
        host->transform().SetLocalRotation(Quat::Euler(systems[i].tilt));
        Apply(host->AddComponent<ParticleSystem>(), systems[i]);
    }
}

// Looks a sound up by name and fails at the data node that named it, so the error points to the
// entry and not to a later silent effect.
AudioClipPtr Clip(const DataNode& n) {
    const std::string name = n.String();
    if (!SoundLibrary::Has(name)) n.Fail("no sound named \"" + name + "\" in sounds.json");
    return SoundLibrary::Get(name);
}

// Reads one effect and registers it under its name. The kind decides which components join the
// particles; an unknown kind fails before anything is registered.
void RegisterEffect(const DataNode& e) {
    const std::string name = e["name"].String();
    if (name.empty()) e["name"].Fail("must not be empty");
    const std::string kind = e["kind"].String();
    std::vector<SystemData> systems;
    DataNode list = e["systems"];
    if (!list.IsArray() || list.Size() == 0) list.Fail("expected at least one particle system");
    for (size_t i = 0; i < list.Size(); ++i) systems.push_back(ReadSystem(list[i]));
    const int effectLayer = LayerMask::NameToLayer("Effect");

    Prefab p;
    p.name = name;
    if (kind == "pooled" || kind == "flash") {
        const bool pooled = kind == "pooled";
        // A hit effect may carry the sound of the impact.
        AudioClipPtr impact = pooled && e.Has("sound") ? Clip(e["sound"]) : nullptr;
        p.build = [systems, pooled, impact, effectLayer](GameObject& root) {
            // A negative index leaves the root on the layer it was created with. The layer is set
            // before AddSystems because the child systems copy it.
            if (effectLayer >= 0) root.SetLayer(effectLayer);
            AddSystems(root, systems);
            // This is the one difference between the two kinds apart from sound: a flash gets
            // particles alone, while a pooled effect also carries a BoomItem.
            if (pooled) root.AddComponent<BoomItem>();
            if (impact) {
                root.AddComponent<AudioSource>().clip = impact;
                root.AddComponent<ImpactSound>();
            }
        };
    } else if (kind == "crashBoom") {
        // The sound is required for this kind, unlike the optional one on a pooled effect, so a
        // missing name fails here.
        AudioClipPtr clip = Clip(e["sound"]);
        p.build = [systems, clip, effectLayer](GameObject& root) {
            if (effectLayer >= 0) root.SetLayer(effectLayer);
            AddSystems(root, systems);
            root.AddComponent<AudioSource>().clip = clip;
            root.AddComponent<CrashBoom>();
        };
    } else if (kind == "fresh") {
        // The list may be absent, which leaves it empty. When it is given, each name must exist,
        // so one wrong entry rejects the whole effect.
        std::vector<AudioClipPtr> clips;
        DataNode sounds = e["sounds"];
        if (sounds.Exists()) {
            if (!sounds.IsArray()) sounds.Fail("expected a list of sound names");
            for (size_t i = 0; i < sounds.Size(); ++i) clips.push_back(Clip(sounds[i]));
        }
        p.build = [systems, clips, effectLayer](GameObject& root) {
            if (effectLayer >= 0) root.SetLayer(effectLayer);
            AddSystems(root, systems);
            root.AddComponent<AudioSource>();
            root.AddComponent<DestroyOnParticlesDone>().boomAudios = clips;
        };
    } else {
        e["kind"].Fail("expected \"pooled\", \"flash\", \"crashBoom\" or \"fresh\"");
    }
    Prefabs::Register(std::move(p));
}

GunType GunTypeOf(const DataNode& n) {
    const std::string s = n.String();
    if (s == "MachineGun") return GunType::MachineGun;
    // The data spells this type "Gatlin" while the enum says Gatling; the data's spelling is the
    // one that is matched.
    if (s == "Gatlin") return GunType::Gatling;
    if (s == "Rocket") return GunType::Rocket;
    if (s == "Cannon") return GunType::Cannon;
    n.Fail("expected MachineGun, Gatlin, Rocket or Cannon");
}

// Works only for effects already registered. The returned pointer is kept inside gun and bullet
// templates, so the registered prefab must stay where it is for as long as they are used.
const Prefab* NeedPrefab(const DataNode& n) {
    const std::string name = n.String();
    const Prefab* p = Prefabs::Find(name);
    if (!p) n.Fail("no effect named \"" + name + "\" in effects.json");
    return p;
}

// A bullet's look, pointing along +z.
std::shared_ptr<Mesh> BulletMesh(const std::string& look, float length, float width, Color color) {
    MeshBuilder b;
    if (look == "rocket") {
        const Quaternion along = Quat::Euler(90.f, 0.f, 0.f);  // cylinder axis y → z
        b.Cylinder({0.f, 0.f, 0.f}, width * 0.5f, length * 0.7f, color, 8, along);
        b.Cone({0.f, 0.f, length * 0.45f}, width * 0.5f, length * 0.3f, Color(0.9f, 0.25f, 0.2f), 8, along);
        // Two thin boxes crossed at right angles make four fins. They are 1.6 times the body's
        // width, so they stick out on each side, and run from -0.4 to -0.2 of the length, at the
        // tail.
        b.Box({0.f, 0.f, -length * 0.3f}, {width * 1.6f, width * 0.15f, length * 0.2f}, Color(0.9f, 0.25f, 0.2f));
        b.Box({0.f, 0.f, -length * 0.3f}, {width * 0.15f, width * 1.6f, length * 0.2f}, Color(0.9f, 0.25f, 0.2f));
    } else if (look == "shell") {
        b.Sphere({0.f, 0.f, 0.f}, width * 0.5f, color, 10, 6);
        b.Cylinder({0.f, 0.f, -width * 0.4f}, width * 0.42f, length * 0.5f, Color(0.85f, 0.62f, 0.2f), 10,
                   Quat::Euler(90.f, 0.f, 0.f));
    } else {
        // The tracer is also the fallback for any other look, so the caller checks the name
        // beforehand. The white core is half as wide but moved forward: it ends at 0.625 of the
        // length against 0.5 for the coloured box, which leaves a bright tip.
        b.Box({0.f, 0.f, 0.f}, {width, width, length}, color);
        b.Box({0.f, 0.f, length * 0.1f}, {width * 0.5f, width * 0.5f, length * 1.05f}, Color::White());
    }
    return b.Build("bullet");
}

// Works in three stages: read and check the data, register the bullet, then build the meshes and
// register the gun that points at that bullet. The meshes and materials are made once and shared
// by the instances.
void RegisterGun(const DataNode& g) {
    const std::string id = g["id"].String();
    const std::string name = g["template"].String();
    const GunType type = GunTypeOf(g["gunType"]);
    const AudioClipPtr shot = Clip(g["sound"]);
    const Prefab* hit = NeedPrefab(g["hitEffect"]);
    const Prefab* flash = NeedPrefab(g["muzzleFlash"]);

    DataNode look = g["look"];
    const Color bodyColor = look["body"].ToColor();
    const Color barrelColor = look["barrel"].ToColor();
    const Color accent = look["accent"].ToColor();
    const float barrelRadius = look["barrelRadius"].Float();
    if (barrelRadius <= 0.f) look["barrelRadius"].Fail("must be positive");

    std::vector<Vector3> muzzles;
    DataNode m = g["muzzles"];
    if (!m.IsArray() || m.Size() == 0) m.Fail("expected at least one muzzle position");
    // Positions are in the turret's space. They serve twice, as the ends of the barrels in the
    // mesh and as the fire points, so shots leave where the barrels are drawn to end.
    for (size_t i = 0; i < m.Size(); ++i) muzzles.push_back(m[i].Vec3());

    // The bullet.
    DataNode bn = g["bullet"];
    const std::string bulletName = bn["template"].String();
    const std::string bulletLook = bn["look"].String();
    if (bulletLook != "tracer" && bulletLook != "rocket" && bulletLook != "shell")
        bn["look"].Fail("expected \"tracer\", \"rocket\" or \"shell\"");
    const float lifeTime = bn["lifeTime"].Float();
    if (lifeTime <= 0.f) bn["lifeTime"].Fail("must be positive");
    const bool isFriend = bn["isFriend"].Bool(false);
    const float radius = bn["radius"].Float();
    if (radius <= 0.f) bn["radius"].Fail("must be positive");
    std::shared_ptr<Mesh> bulletMesh =
        BulletMesh(bulletLook, bn["length"].Float(), bn["width"].Float(), bn["color"].ToColor());
    auto bulletMat = Material::Unlit();
    const int bulletLayer = LayerMask::NameToLayer("Bullet");
    // Goes to the bullet's layer mask whatever isFriend says; the two settings are independent
    // here.
    const int friendMask = LayerMask::GetMask("StaticObstacle");
    const bool smoky = bulletLook == "rocket";

    Prefab bp;
    bp.name = bulletName;
    // Captures by value, since the data nodes and locals are gone when a bullet is spawned. The
    // shared pointers keep the one mesh and material alive.
    bp.build = [=](GameObject& root) {
        if (bulletLayer >= 0) root.SetLayer(bulletLayer);
        Rigidbody& body = root.AddComponent<Rigidbody>();
        // Kinematic and without gravity, so physics neither pushes nor drops the bullet; as a
        // trigger its collider reports contacts without knocking things about.
        body.SetKinematic(true);
        body.SetUseGravity(false);
        SphereCollider& c = root.AddComponent<SphereCollider>();
        c.SetRadius(radius);
        c.SetTrigger(true);
        root.AddComponent<MeshFilter>(bulletMesh);
        MeshRenderer& r = root.AddComponent<MeshRenderer>(bulletMat);
        r.castShadows = false;
        r.receiveShadows = false;
        if (smoky) {
            ParticleSystem& trail = root.AddComponent<ParticleSystem>();
            trail.loop = true;
            trail.duration = 1.f;
            // At 40 puffs a second living at most 0.4 s, about 16 are alive at once, well within
            // the cap of 40.
            trail.rateOverTime = 40.f;
            trail.startLifetime = MinMaxFloat(0.25f, 0.4f);
            trail.startSpeed = MinMaxFloat(0.2f, 0.6f);
            trail.startSize = MinMaxFloat(0.25f, 0.35f);
            trail.sizeOverLifetimeEnd = 2.2f;
            trail.startColor = Color(0.85f, 0.82f, 0.78f, 0.8f);
            trail.colorOverLifetime = Gradient{{0.f, Color(1.f, 0.75f, 0.3f, 1.f)}, {0.25f, Color(0.8f, 0.8f, 0.8f, 0.7f)},
                                               {1.f, Color(0.6f, 0.6f, 0.6f, 0.f)}};
            // World space leaves each puff where it was emitted, which is what draws a trail; in
            // local space the smoke would travel along with the rocket.
            trail.simulationSpace = ParticleSystemSimulationSpace::World;
            trail.shape = ParticleSystemShape::Sphere;
            trail.shapeRadius = 0.05f;
            trail.maxParticles = 40;
        }
        Bullet& bullet = root.AddComponent<Bullet>();
        bullet.isFriend = isFriend;
        bullet.lifeTime = lifeTime;
        bullet.onGroundExp = hit;
        bullet.layerMask = friendMask;
    };
    // Registered before the gun is put together, because the gun's template stores this pointer.
    const Prefab* bulletPrefab = Prefabs::Register(std::move(bp));

    // The gun: a round base that turns with the car, a turret that turns toward the target, one
    // barrel (or rocket pod) per muzzle.
    MeshBuilder base;
    // The plate fills y from 0 to 0.16 and the post from 0.14 to 0.26. The small overlap avoids a
    // gap between them.
    base.Cylinder({0.f, 0.08f, 0.f}, 0.42f, 0.16f, barrelColor, 14);
    base.Cylinder({0.f, 0.2f, 0.f}, 0.18f, 0.12f, bodyColor, 10);
    std::shared_ptr<Mesh> baseMesh = base.Build(name + " base");

    MeshBuilder turret;
    // Cylinders are built along y, so a quarter turn about x lays them along z, the way the gun
    // points.
    const Quaternion along = Quat::Euler(90.f, 0.f, 0.f);
    switch (type) {
        case GunType::MachineGun:
            turret.Box({0.f, 0.12f, -0.05f}, {0.5f, 0.32f, 0.62f}, bodyColor);
            turret.Box({0.f, 0.3f, -0.15f}, {0.3f, 0.06f, 0.3f}, accent);
            break;
        case GunType::Gatling:
            turret.Box({0.f, 0.12f, -0.15f}, {0.56f, 0.3f, 0.5f}, bodyColor);
            turret.Cylinder({0.f, 0.12f, 0.3f}, 0.18f, 0.2f, accent, 10, along);
            turret.Cylinder({0.f, 0.12f, 0.95f}, 0.17f, 0.08f, accent, 10, along);
            break;
        case GunType::Rocket:
            turret.Box({0.f, 0.05f, -0.1f}, {0.3f, 0.22f, 0.4f}, bodyColor);
            turret.Box({0.f, 0.05f, -0.1f}, {0.8f, 0.06f, 0.12f}, barrelColor);
            break;
        case GunType::Cannon:
            turret.Sphere({0.f, 0.12f, -0.05f}, 0.38f, bodyColor, 12, 6);
            turret.Box({0.f, 0.12f, -0.45f}, {0.4f, 0.26f, 0.3f}, bodyColor);
            break;
    }
    for (const Vector3& mz : muzzles) {
        if (type == GunType::Rocket) {
            // A pod of four tubes, its open end at the muzzle.
            const float len = 0.9f;
            turret.Box({mz.x, mz.y, mz.z - len * 0.5f}, {0.4f, 0.4f, len}, bodyColor);
            turret.Box({mz.x, mz.y, mz.z - 0.02f}, {0.42f, 0.42f, 0.06f}, accent);
            // Tubes 0.07 in radius at 0.1 from the centre reach 0.17, inside the pod's half-width
            // of 0.2. Their discs end 0.015 past the muzzle, just beyond the collar's 0.01, so the
            // collar does not hide them.
            for (float dx : {-0.1f, 0.1f})
                for (float dy : {-0.1f, 0.1f})
                    turret.Cylinder({mz.x + dx, mz.y + dy, mz.z + 0.005f}, 0.07f, 0.02f, barrelColor, 8, along);
        } else {
            const float start = type == GunType::Cannon ? 0.1f : 0.15f;
            // The barrel runs from inside the housing to the muzzle: for a cannon with its muzzle
            // at z = 1 it starts at 0.1 and is 0.9 long. The floor of 0.1 keeps a muzzle close to
            // the housing from giving a zero or negative length.
            const float len = std::max(0.1f, mz.z - start);
            turret.Cylinder({mz.x, mz.y, start + len * 0.5f}, barrelRadius, len, barrelColor, 10, along);
            // A cannon gets a thicker muzzle brake and a machine gun an accent collar, each ending
            // exactly at the muzzle. Gatling barrels stay plain because their two rings belong to
            // the housing.
            if (type == GunType::Cannon)
                turret.Cylinder({mz.x, mz.y, mz.z - 0.12f}, barrelRadius * 1.35f, 0.24f, barrelColor, 10, along);
            else if (type == GunType::MachineGun)
                turret.Cylinder({mz.x, mz.y, mz.z - 0.1f}, barrelRadius * 1.4f, 0.2f, accent, 8, along);
        }
    }
    std::shared_ptr<Mesh> turretMesh = turret.Build(name + " turret");
    auto lit = Material::Lit();

    Prefab gp;
    gp.name = name;
    gp.build = [=](GameObject& root) {
        root.AddComponent<AudioSource>().clip = shot;
        GameObject& baseObj = GameObject::Create("Base", &root.transform());
        baseObj.AddComponent<MeshFilter>(baseMesh);
        baseObj.AddComponent<MeshRenderer>(lit).castShadows = false;
        // The turret is a separate child so that it can turn on its own while the base stays fixed
        // to the root.
        GameObject& body = GameObject::Create("FireBody", &root.transform());
        body.transform().SetLocalPosition({0.f, 0.32f, 0.f});
        body.AddComponent<MeshFilter>(turretMesh);
        body.AddComponent<MeshRenderer>(lit);
        GunControl& gun = root.AddComponent<GunControl>();
        gun.gunTypeID = id;
        gun.gunType = type;
        // These pointers refer to children made in this same call, so each spawned gun aims and
        // fires through its own parts, while the bullet and flash templates are shared.
        gun.mFireBody = &body.transform();
        gun.mBullet = bulletPrefab;
        gun.muzzleFlash = flash;
        for (size_t i = 0; i < muzzles.size(); ++i) {
            // Fire points hang under FireBody, so they turn with it, and they are listed in the
            // order of the data's muzzles.
            GameObject& point = GameObject::Create("FirePoint" + std::to_string(i), &body.transform());
            point.transform().SetLocalPosition(muzzles[i]);
            gun.mFirePoint.push_back(&point.transform());
        }
    };
    Prefabs::Register(std::move(gp));
}

}  // namespace

// Registers the effects, then the guns that refer to them; the other order would make NeedPrefab
// fail. Names and ids must be unique, since prefabs are found by name. An error stops the run
// partway, leaving the earlier entries registered.
void RegisterWeaponTemplates(const DataNode& guns, const DataNode& effects) {
    DataNode fx = effects["effects"];
    if (!fx.IsArray()) fx.Fail("expected a list of effects");
    fx.RequireUniqueField("name");
    for (size_t i = 0; i < fx.Size(); ++i) RegisterEffect(fx[i]);
    // No gun has to name these two effects, so a missing one would go unnoticed here without its
    // own check.
    if (!Prefabs::Find(kCarExplosion)) effects["effects"].Fail(std::string("needs an effect named ") + kCarExplosion);
    if (!Prefabs::Find("CrashBoom")) effects["effects"].Fail("needs an effect named CrashBoom");

    DataNode list = guns["guns"];
    if (!list.IsArray() || list.Size() == 0) list.Fail("expected a list of guns");
    list.RequireUniqueField("id");
    list.RequireUniqueField("template");
    for (size_t i = 0; i < list.Size(); ++i) RegisterGun(list[i]);
}

// Loads both data files and passes them to the overload above, which can also be called with data
// from elsewhere.
void RegisterWeaponTemplates() {
    RegisterWeaponTemplates(DataFiles::Load("guns.json"), DataFiles::Load("effects.json"));
}

// Looks the prefab up on each call, so it needs RegisterWeaponTemplates to have run first.
const Prefab* CarExplosionPrefab() { return Prefabs::Find(kCarExplosion); }

}  // namespace td
