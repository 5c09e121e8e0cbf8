// The one place hit effects and wreck explosions are put into the scene: a pooled copy (hits, and
// wrecks once their pool is filled) or a fresh one, placed at a point and filed under the effects root.
#pragma once

#include "engine/core/engine.h"
#include "engine/core/wiring.h"

namespace td {

class EffectsManager : public Behaviour {
public:
    // autoDestroy true: a fresh copy of `obj`; false: one from `world`'s pool named after `obj`.
    // nullptr when there is no template or no pool yields one. Filed under the world's effects
    // root (its EffectsManager's object) when it has one.
    static GameObject* Create(World& world, const Prefab* obj, const Vector3& aPosition, bool autoDestroy);

    void Awake() override;
    void OnDestroy() override;

private:
    // A wreck's explosion where the car died.
    SignalConnection deaths_ = 0;
};

}  // namespace td
