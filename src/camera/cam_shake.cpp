/*
 * Displaces the object from the rest position stored in Start, in a new random direction each
 * frame while myTime is positive.
 */
#include "camera/cam_shake.h"

namespace td {

namespace {
Vector3 RandomOnUnitSphere() {
    for (;;) {
        Vector3 v{Random::Range(-1.f, 1.f), Random::Range(-1.f, 1.f), Random::Range(-1.f, 1.f)};
        float len2 = glm::dot(v, v);
        // Keeping only points inside the ball favours no direction; near-zero lengths are redrawn
        // because dividing by them is unstable.
        if (len2 > 1e-4f && len2 <= 1.f) return v / std::sqrt(len2);
    }
}
}  // namespace

void CamShake::Awake() { Register(*this); }

void CamShake::Start() {
    myLocalPos = transform().localPosition();
}

void CamShake::Update() {
    if (myTime <= 0.f) return;
    transform().SetLocalPosition(myLocalPos + RandomOnUnitSphere() * ac.Evaluate(myTime) * spread);
    myTime -= Time::deltaTime * m;
}

void CamShake::OnDestroy() {
    Unregister(*this);
}

}  // namespace td
