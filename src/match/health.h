// One health pickup: a trigger with two looks (50 and 100 points) that heals the first car
// driving through it, plays its sound by distance from the player and goes away half a second
// later (back to its pool, when it came from one).
#pragma once

#include <memory>

#include "engine/core/engine.h"

namespace td {

class Mesh;
class MeshFilter;
class MeshRenderer;
class AudioSource;
class Collider;

class Health : public Behaviour {
public:
    int count = 10;
    std::shared_ptr<Mesh> healthSmall;
    std::shared_ptr<Mesh> healthBig;
    MeshFilter* meshFilter = nullptr;
    bool isCollidered = false;

    void OnEnable() override;
    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void Update() override;

    // Volume of a sound d metres from the player's car.
    static float VolumeAtDistance(float d);

private:
    double goneAt_ = -1.0;  // when a taken pickup leaves (game time); negative while it waits
};

}  // namespace td
