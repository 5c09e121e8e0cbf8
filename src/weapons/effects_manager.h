// The one place hit effects and wreck explosions are put into the scene: a pooled copy (hits, and
// wrecks once their pool is filled) or a fresh one, placed at a point and filed under the effects root.
#pragma once

#include "engine/core/engine.h"
#include "engine/core/service_ref.h"

namespace td {

class EffectsManager : public Behaviour {
public:
    // The effects root: the manager's own object, set when it wakes, for its world only.
    struct RootKey;
    static inline ServiceRef<Transform, RootKey> parentObject;

    // autoDestroy true: a fresh copy of `obj`; false: one from the pool named after `obj`.
    // nullptr when there is no template or the pool yields nothing.
    static GameObject* Create(const Prefab* obj, const Vector3& aPosition, bool autoDestroy);

    void Awake() override;
    void OnDestroy() override;

private:
    // A wreck's explosion where the car died.
    SignalConnection deaths_ = 0;
};

}  // namespace td
