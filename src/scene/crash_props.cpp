/*
 * Models the props in code and turns each pair of kind and style into a prefab the first time it
 * is asked for. PlaceCrashItems goes through the prop spots and asks CrashPropPrefab for each;
 * that looks in the prefab registry and, only on a miss, lets LookFor pick a shape and registers a
 * build function for it. The registry is the shared state: spots with the same kind and style end
 * up showing one and the same mesh.
 */
#include "scene/crash_props.h"

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "scene/arena_parts.h"
#include "weapons/crash_item.h"

namespace td {

namespace {

struct PropLook {
    std::shared_ptr<Mesh> mesh;
    Vector3 size{1.f};  // trigger box, standing on the ground
};

// The body is centred at half its height, so it stands from y 0 to 1.2. The hoops are 0.02 wider
// in radius than the body, which makes them stand out, and the lid covers 1.20 to 1.22, just on
// top.
PropLook Barrel(Color body, Color band) {
    MeshBuilder b;
    b.Cylinder({0.f, 0.6f, 0.f}, 0.5f, 1.2f, body, 12);
    b.Cylinder({0.f, 0.35f, 0.f}, 0.52f, 0.08f, band, 12);
    b.Cylinder({0.f, 0.85f, 0.f}, 0.52f, 0.08f, band, 12);
    b.Cylinder({0.f, 1.21f, 0.f}, 0.42f, 0.02f, band, 12);
    return {b.Build("barrel"), {1.1f, 1.3f, 1.1f}};
}

PropLook HayBale() {
    MeshBuilder b;
    const Color hay(0.93f, 0.8f, 0.38f);
    b.Cylinder({0.f, 0.55f, 0.f}, 0.55f, 1.3f, hay, 12, Quat::Euler(0.f, 0.f, 90.f));
    b.Cylinder({0.3f, 0.55f, 0.f}, 0.57f, 0.08f, Color(0.72f, 0.55f, 0.22f), 12, Quat::Euler(0.f, 0.f, 90.f));
    b.Cylinder({-0.3f, 0.55f, 0.f}, 0.57f, 0.08f, Color(0.72f, 0.55f, 0.22f), 12, Quat::Euler(0.f, 0.f, 90.f));
    b.Box({0.f, 1.15f, 0.f}, {0.2f, 0.1f, 0.2f}, Color(0.85f, 0.15f, 0.12f));  // a warning tag
    return {b.Build("hay"), {1.4f, 1.2f, 1.2f}};
}

PropLook Snowman() {
    MeshBuilder b;
    const Color snow(0.97f, 0.98f, 1.f);
    b.Sphere({0.f, 0.45f, 0.f}, 0.5f, snow, 12, 8);
    b.Sphere({0.f, 1.1f, 0.f}, 0.34f, snow, 12, 8);
    b.Sphere({0.f, 1.55f, 0.f}, 0.24f, snow, 10, 6);
    // Pitched 90 degrees about x, the cone lies along z as a nose instead of pointing up.
    b.Cone({0.f, 1.55f, 0.3f}, 0.05f, 0.25f, Color(1.f, 0.5f, 0.1f), 6, Quat::Euler(90.f, 0.f, 0.f));
    b.Cylinder({0.f, 1.85f, 0.f}, 0.2f, 0.26f, Color(0.15f, 0.15f, 0.18f), 10);
    b.Cylinder({0.f, 1.73f, 0.f}, 0.3f, 0.03f, Color(0.15f, 0.15f, 0.18f), 10);
    b.Box({0.f, 0.95f, 0.f}, {0.74f, 0.1f, 0.74f}, Color(0.85f, 0.15f, 0.2f));  // scarf
    // A powder keg hidden in the belly, so it is plainly explosive.
    b.Box({0.f, 0.5f, 0.45f}, {0.2f, 0.2f, 0.1f}, Color(0.85f, 0.15f, 0.12f));
    return {b.Build("snowman"), {1.1f, 2.f, 1.1f}};
}

PropLook Crate(Color wood, Color edge, Color mark) {
    MeshBuilder b;
    b.Box({0.f, 0.5f, 0.f}, {1.f, 1.f, 1.f}, wood);
    // The trim strips are centred at 0.51 and 0.04 thick, so they run from 0.49 to 0.53: sunk a
    // little into the wood, with no face in the same plane as the crate's side at 0.5.
    for (float y : {0.05f, 0.95f}) {
        b.Box({0.f, y, 0.51f}, {1.04f, 0.1f, 0.04f}, edge);
        b.Box({0.f, y, -0.51f}, {1.04f, 0.1f, 0.04f}, edge);
        b.Box({0.51f, y, 0.f}, {0.04f, 0.1f, 1.04f}, edge);
        b.Box({-0.51f, y, 0.f}, {0.04f, 0.1f, 1.04f}, edge);
    }
    b.Box({0.f, 0.5f, 0.53f}, {0.36f, 0.36f, 0.02f}, mark);
    b.Box({0.53f, 0.5f, 0.f}, {0.02f, 0.36f, 0.36f}, mark);
    return {b.Build("crate"), {1.1f, 1.1f, 1.1f}};
}

PropLook CactusCrate() {
    PropLook look = Crate(Color(0.72f, 0.5f, 0.28f), Color(0.5f, 0.33f, 0.18f), Color(0.9f, 0.2f, 0.12f));
    MeshBuilder b;
    // The crate's geometry is copied into the new builder unmoved, so crate and cactus become one
    // mesh for one renderer.
    b.Append(*look.mesh, Matrix4x4(1.f));
    const Color green(0.3f, 0.62f, 0.3f);
    b.Cylinder({0.1f, 1.4f, 0.f}, 0.14f, 0.8f, green, 8);
    b.Cylinder({0.3f, 1.45f, 0.f}, 0.08f, 0.3f, green, 8);
    b.Sphere({0.1f, 1.8f, 0.f}, 0.14f, green, 8, 4);
    look.mesh = b.Build("cactus crate");
    look.size = {1.1f, 1.5f, 1.1f};
    return look;
}

// Snowmen and drums look the same in every style. A kind not named here is treated as a crate, and
// a style other than 0 or 1 then gives the cactus crate.
PropLook LookFor(const std::string& kind, int style) {
    if (kind == "snowman") return Snowman();
    if (kind == "drum") return Barrel(Color(0.2f, 0.42f, 0.7f), Color(0.92f, 0.92f, 0.9f));
    if (kind == "barrel")
        return style == 1 ? Barrel(Color(0.2f, 0.42f, 0.7f), Color(0.92f, 0.92f, 0.9f))
                          : Barrel(Color(0.85f, 0.2f, 0.15f), Color(0.98f, 0.84f, 0.2f));
    // Crates: a hay bale on grass, an ice crate on snow, a cactus crate in the desert.
    if (style == 0) return HayBale();
    if (style == 1) return Crate(Color(0.7f, 0.88f, 0.98f), Color(0.45f, 0.68f, 0.88f), Color(0.9f, 0.2f, 0.15f));
    return CactusCrate();
}

}  // namespace

const Prefab* CrashPropPrefab(const std::string& kind, int style) {
    const std::string name = "CrashItem " + std::to_string(style) + " " + kind;
    if (const Prefab* p = Prefabs::Find(name)) return p;
    PropLook look = LookFor(kind, style);
    auto material = Material::Lit();
    const int layer = LayerMask::NameToLayer("CrashItem");
    Prefab p;
    p.name = name;
    // The captures are by value because the registry keeps this function after the call has
    // returned. A negative layer index leaves the object on the layer it had.
    p.build = [look, material, layer](GameObject& root) {
        if (layer >= 0) root.SetLayer(layer);
        root.AddComponent<MeshFilter>(look.mesh);
        root.AddComponent<MeshRenderer>(material);
        BoxCollider& trigger = root.AddComponent<BoxCollider>();
        trigger.SetSize(look.size);
        // Raising the centre by half the height puts the bottom of the box on the ground: a barrel
        // 1.3 high gets its centre at 0.65.
        trigger.SetCenter({0.f, look.size.y * 0.5f, 0.f});
        trigger.SetTrigger(true);
        root.AddComponent<CrashItem>();
    };
    return Prefabs::Register(std::move(p));
}

int PlaceCrashItems(GameObject& arenaRoot, int style) {
    std::vector<PropSpot*> spots;
    arenaRoot.GetComponentsInChildren<PropSpot>(spots, true);
    int placed = 0;
    for (PropSpot* spot : spots) {
        const Prefab* prefab = CrashPropPrefab(spot->kind, style);
        Transform& at = spot->transform();
        // The count rises only when Instantiate returns an object.
        if (Instantiate(*prefab, at.position(), at.rotation(), &at)) ++placed;
    }
    return placed;
}

}  // namespace td
