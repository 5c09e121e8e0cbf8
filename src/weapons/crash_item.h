// An explosive prop: a car running into it while it is on screen hides it for good and sets off
// a pooled blast in its place.
#pragma once

#include "engine/core/engine.h"
#include "engine/core/wiring.h"

namespace td {

class Collider;
class MeshRenderer;
class ObjectPooler;

class CrashItem : public Behaviour {
public:
    // The prop's look, taken on its first frame; shown means intact.
    MeshRenderer* meshRenderer = nullptr;
    Vector2 screenPoint{0.f};

    void Wire() override;
    void Start() override;
    void OnTriggerEnter(Collider& other) override;

    bool intact() const;

private:
    Required<ObjectPooler> pools_;
};

}  // namespace td
