/*
 * Draws a weighted segment, turns it into a direction and rotates the object until its up axis
 * meets that direction. StartMove sets the target; Update then spins, slows down and reports, one
 * step per frame.
 */
#include "progress/the_lucky_roller.h"

#include <cmath>

namespace td {

void TheLuckyRoller::Start() {
    // A spin started before the wheel's first frame keeps the target it drew.
    if (!isMoving) targetDir = {0.f, 1.f, 0.f};
}

// Walks the running sum of the weights: 1, 11, 13 and so on, so a draw of 12 gives segment 2.
int TheLuckyRoller::SegmentForDraw(int r, int previous) const {
    int sum = 0;
    for (int i = 0; i < 8; ++i) {
        sum += rewardAngleRadio[i];
        if (r < sum) return i;
    }
    return previous;
}

void TheLuckyRoller::StartMove(bool isByAds) {
    if (isMoving) return;
    isRollByAds = isByAds;
    randIndex = SegmentForDraw(Random::Range(0, 100), randIndex);
    // Segment angles count from the up axis, hence the 90: segment 2 at 90 degrees gives (-1, 0,
    // 0).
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
    if (!isMoving) return;
    if (moveState == 1) {
        if (rotateTimer > 0.f || WheelAngle() < 270.f) {
            rotateTimer -= Time::deltaTime;
            if (speed < maxSpeed) speed += 1.f;
            Turn(speed);
            return;
        }
    }
    moveState = 2;
    if (speed > minSpeed) speed -= speed * 0.3f / 10.f;
    // The last step is under 2 degrees at minSpeed 0.8, so a slowed wheel can't jump this window;
    // a faster one may pass it and go round again.
    if (WheelAngle() > 2.f) {
        Turn(speed);
        return;
    }
    speed = 0.f;
    isMoving = false;
    moveState = 0;
    if (resultCallback) resultCallback(randIndex, isRollByAds);
}

}  // namespace td
