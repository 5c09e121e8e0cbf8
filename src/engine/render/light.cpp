/*
 * Tracks enabled lights, offers the first as the scene's light, and restores the global render
 * settings to their defaults.
 */
#include "engine/render/light.h"

#include "engine/core/game_object.h"
#include "engine/core/static_reset.h"
#include "engine/render/registry.h"

namespace td {

TD_STATIC_RESET([] { RenderSettings::Reset(); });

void Light::OnEnable() { EnabledList<Light>::Add(this); }
void Light::OnDisable() { EnabledList<Light>::Remove(this); }

Light* Light::main() {
    const auto& all = EnabledList<Light>::All();
    return all.empty() ? nullptr : all.front();
}

void RenderSettings::Reset() {
    // Keep these equal to the initialisers in the header, or a reset would differ from a fresh
    // start.
    ambientLight = {0.50f, 0.52f, 0.58f, 1.f};
    fog = false;
    fogColor = {0.75f, 0.85f, 0.95f, 1.f};
    fogStartDistance = 60.f;
    fogEndDistance = 200.f;
    shadowDistance = 90.f;
}

}  // namespace td
