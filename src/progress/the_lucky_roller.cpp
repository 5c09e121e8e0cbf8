/*
 * Runs a spin as a small state machine. StartMove draws the segment and its target direction
 * before anything moves, and Update feeds elapsed time to Tick in fixed steps. Tick speeds the
 * wheel up, brakes it and stops it at that direction.
 */
#include "progress/the_lucky_roller.h"

#include <algorithm>
#include <cmath>

namespace td {

void TheLuckyRoller::Start() {
    // A spin started before the wheel's first frame keeps the target it drew.
    if (!isMoving) targetDir = {0.f, 1.f, 0.f};
}

// Walks the running sum of the weights, by default 1, 11, 13, 43, 48, 83, 85, 100, so r = 12 gives
// segment 2.
int TheLuckyRoller::SegmentForDraw(int r, int previous) const {
    int sum = 0;
    for (int i = 0; i < 8; ++i) {
        sum += segmentWeights[i];
        if (r < sum) return i;
    }
    return previous;
}

void TheLuckyRoller::StartMove(bool isByAds) {
    if (isMoving) return;
    isRollByAds = isByAds;
    randIndex = SegmentForDraw(Random::Range(0, 100), randIndex);
    float phi = float(rewardAngles[randIndex] + 90) * float(M_PI) / 180.f;
    targetDir = {std::cos(phi), std::sin(phi), 0.f};
    isMoving = true;
    rotateTimer = float(keepTime);
    moveState = 1;
}

float TheLuckyRoller::WheelAngle() const {
    Vector3 up = transform().up();
    float a = Vec3::Angle(targetDir, up);
    return glm::cross(targetDir, up).z > 0.f ? a : 360.f - a;
}

void TheLuckyRoller::Turn(float degrees) { transform().Rotate(Vector3(0.f, 0.f, degrees)); }

void TheLuckyRoller::Update() {
    if (!isMoving) {
        tickTime_ = 0.f;
        return;
    }
    tickTime_ += Time::deltaTime;
    for (int ticks = 0; tickTime_ >= kTick * 0.999f; ++ticks) {
        if (ticks == kMaxTicksPerFrame) {
            tickTime_ = 0.f;
            return;
        }
        tickTime_ = std::max(0.f, tickTime_ - kTick);
        if (!Tick()) {
            tickTime_ = 0.f;
            return;
        }
    }
}

bool TheLuckyRoller::Tick() {
    if (moveState == 1) {
        // Braking waits until the time is up and the wheel is in the last quarter turn before the
        // target.
        if (rotateTimer > 0.f || WheelAngle() < 270.f) {
            rotateTimer -= kTick;
            if (speed < maxSpeed) speed += 1.f;
            Turn(speed);
            return true;
        }
    }
    moveState = 2;
    if (speed > minSpeed) speed -= speed * 0.3f / 10.f;
    if (WheelAngle() > 2.f) {
        Turn(speed);
        return true;
    }
    // State is cleared before the callback, so the callback may start a new spin.
    speed = 0.f;
    isMoving = false;
    moveState = 0;
    if (resultCallback) resultCallback(randIndex, isRollByAds);
    return false;
}

}  // namespace td
