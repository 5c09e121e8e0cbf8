// The scene's one directional light (the first enabled), and the ambient and fog settings that go
// with it. The light shines along its transform's forward axis.
#pragma once

#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/core/math.h"

namespace td {

enum class LightShadows { None, Hard, Soft };

class Light final : public Behaviour {
public:
    Color color{1.f, 0.96f, 0.88f, 1.f};
    float intensity = 1.f;
    LightShadows shadows = LightShadows::Soft;
    // 0: shadows invisible, 1: shadowed ground gets ambient light only.
    float shadowStrength = 0.6f;

    static Light* main();
    Vector3 direction() const { return transform().forward(); }

    void OnEnable() override;
    void OnDisable() override;
};

struct RenderSettings {
    static inline Color ambientLight{0.50f, 0.52f, 0.58f, 1.f};
    static inline bool fog = false;
    static inline Color fogColor{0.75f, 0.85f, 0.95f, 1.f};
    static inline float fogStartDistance = 60.f;
    static inline float fogEndDistance = 200.f;
    // How far from the camera shadows are drawn; the shadow map covers this much of the view.
    static inline float shadowDistance = 90.f;
    static void Reset();
};

}  // namespace td
