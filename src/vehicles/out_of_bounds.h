// Keeps every car in play: a car squeezed through the outer wall is set back inside on the nearest
// spawn point, a car that has left the arena (fallen below its floor) is wrecked, and
// a car stranded with no wheel on the ground (high-centred on a rock, on its side) is set back on
// its wheels at the nearest spawn point after a few seconds, so a match can always end.
#pragma once

#include "engine/core/engine.h"

namespace td {

class CarController;
class CarHealth;

class OutOfBounds : public Behaviour {
public:
    float floorY = -10.f;
    float strandedSeconds = 3.f;
    // How far past the inside of the outer wall a car's centre may get (pressed into it).
    static constexpr float kWallSlack = 1.f;

    void Update() override;

    int rescues() const { return rescues_; }
    // Sets the car back on its wheels at the nearest spawn point, at rest.
    void Rescue();

private:
    // The car's own parts, looked up again only once one is gone (the first of its kind stays
    // the first: later ones are added after it).
    template <typename T>
    T* Own(Ref<T>& kept) {
        if (!kept) kept = GetComponent<T>();
        return kept.get();
    }
    Ref<CarHealth> health_;
    Ref<CarController> car_;
    bool wrecked_ = false;
    float stranded_ = 0.f;
    int rescues_ = 0;
};

}  // namespace td
