/*
 * Holds one trail look for all cars and gives a car its four wheel trails from it. The look has to
 * be loaded before a car is given its trails, since its values are copied into them at that point
 * and a later load does not reach them. The trails share one material, made when the first car
 * needs it, and a static reset clears both look and material.
 */
#include "scene/skidmark_setup.h"

#include "engine/core/engine.h"
#include "engine/render/material.h"
#include "weapons/arena_skidmarks.h"
#include "weapons/skidmarks.h"
#include "weapons/wheel_skidmarks.h"

namespace td {

namespace {

SkidmarkLook gLook;
std::shared_ptr<Material> gMaterial;

TD_STATIC_RESET([] {
    gLook = SkidmarkLook{};
    gMaterial.reset();
});

std::vector<Color> ReadColors(const DataNode& list) {
    // An empty list fails as well, so a list that is handed back holds at least one colour.
    if (!list.IsArray() || list.Size() < 1) list.Fail("expected a list of colours, new to old");
    std::vector<Color> colors;
    for (size_t i = 0; i < list.Size(); ++i) colors.push_back(list[i].ToColor());
    return colors;
}

}  // namespace

void LoadSkidmarkLook(const DataNode& carsRoot) {
    DataNode n = carsRoot["skidmarks"];
    SkidmarkLook look;
    if (n.Exists()) {
        look.width = n["width"].Float(look.width);
        look.lifetime = n["lifetime"].Float(look.lifetime);
        look.maxSegmentLength = n["maxSegmentLength"].Float(look.maxSegmentLength);
        // The upper limit itself is accepted and zero is not: a width of 2 passes, 0 fails.
        if (look.width <= 0.f || look.width > 2.f) n["width"].Fail("expected 0 … 2 metres");
        if (look.lifetime <= 0.f || look.lifetime > 30.f) n["lifetime"].Fail("expected 0 … 30 seconds");
        if (look.maxSegmentLength <= 0.f) n["maxSegmentLength"].Fail("expected a positive length");
        const char* styles[3] = {"grass", "snow", "desert"};
        for (size_t i = 0; i < 3; ++i) look.colors[i] = ReadColors(n["colors"][styles[i]]);
    } else {
        // Same order as the style names above: grass, snow, desert. Each pair keeps its colour and
        // fades to an alpha of 0.
        look.colors = {std::vector<Color>{Color(0.2f, 0.16f, 0.1f, 0.7f), Color(0.2f, 0.16f, 0.1f, 0.f)},
                       std::vector<Color>{Color(0.75f, 0.82f, 0.9f, 0.8f), Color(0.75f, 0.82f, 0.9f, 0.f)},
                       std::vector<Color>{Color(0.45f, 0.32f, 0.18f, 0.7f), Color(0.45f, 0.32f, 0.18f, 0.f)}};
    }
    // Stored only after every check has passed, so a failing file leaves the earlier look in
    // place.
    gLook = look;
}

void AddWheelSkidmarks(GameObject& carRoot, const float wheelX[4], const float wheelZ[4]) {
    if (!gMaterial) {
        gMaterial = Material::Transparent(Color::White(), false);
        gMaterial->cullBackFaces = false;
        gMaterial->receiveShadows = false;
    }
    auto& marks = carRoot.AddComponent<WheelSkidmarks>();
    static const char* names[4] = {"SkidFL", "SkidFR", "SkidRL", "SkidRR"};
    for (int i = 0; i < 4; ++i) {
        GameObject& spot = GameObject::Create(names[i], &carRoot.transform());
        spot.transform().SetLocalPosition({wheelX[i], 0.03f, wheelZ[i]});
        auto& trail = spot.AddComponent<Skidmarks>();
        trail.material = gMaterial;
        trail.planeNormal = {0.f, 1.f, 0.f};
        trail.segmentLifetime = gLook.lifetime;
        trail.lengthFollowsQuality = true;
        trail.maxSegmentLength = gLook.maxSegmentLength;
        trail.sizeCurve = AnimationCurve::Constant(0.f, 1.f, gLook.width);
        trail.alphaCurve = AnimationCurve::Linear(0.f, 1.f, 1.f, 0.f);
        // Grass colours to begin with; the ArenaSkidmarks added below gets the whole look and the
        // four trails.
        trail.colors = gLook.colors[0];
        marks.wheelSkidmarks.push_back(&trail);
    }
    auto& look = carRoot.AddComponent<ArenaSkidmarks>();
    look.look = gLook;
    look.wheels = &marks;
}

}  // namespace td
