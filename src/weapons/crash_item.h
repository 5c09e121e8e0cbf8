// An explosive prop: a car running into it while it is on screen hides it for good and sets off
// a pooled blast in its place.
#pragma once

#include "engine/core/engine.h"

namespace td {

class Collider;
class MeshRenderer;

class CrashItem : public Behaviour {
public:
    // The prop's look, taken on its first frame; shown means intact.
    MeshRenderer* meshRenderer = nullptr;
    Vector2 screenPoint{0.f};

    void Start() override;
    void OnTriggerEnter(Collider& other) override;

    bool intact() const;
};

}  // namespace td
