// Scenery standing between the main camera and the player's car fades out of the way, so the car
// is never lost behind a tree. Only renderers on the obstacle layer fade; cars, pickups and
// everything else keep their look. A fade changes how a renderer draws, never its shadow or its
// collider.
#pragma once

#include "engine/core/engine.h"

namespace td {

class Camera;

class SceneryFader : public Behaviour {
public:
    // Opacity of covering scenery, and the time a fade takes either way.
    float fadedOpacity = 0.3f;
    float fadeTime = 0.15f;
    // The camera looked through (an object of the scene, held weakly); the main camera when not
    // set or gone.
    Ref<Camera> mCamera;
    // Renderers on this layer may fade; "StaticObstacle" when left at -1.
    int sceneryLayer = -1;

    void Awake() override;
    void LateUpdate() override;
    void OnDisable() override;

    // Whether the line from `from` to `to`, swept by a box of half size `widen`, passes through
    // `bounds`.
    static bool Covers(const Vector3& from, const Vector3& to, const Vector3& widen, const Bounds& bounds);
};

}  // namespace td
