// The lucky wheel: spins its own object about z for at least keepTime seconds, then slows down
// onto a segment drawn by weighted chance and reports it. Speeds are in degrees per frame of a
// 60 fps game: the spin steps in ticks of 1/60 s of game time, as many as each frame covers, so
// it takes the same time and lands the same way at any frame rate.
#pragma once

#include <functional>

#include "engine/core/engine.h"

namespace td {

class TheLuckyRoller : public Behaviour {
public:
    std::function<void(int index, bool byAds)> resultCallback;
    Vector3 targetDir{0.f, 1.f, 0.f};
    bool isMoving = false;
    float speed = 0.f;
    float maxSpeed = 10.f;
    float minSpeed = 0.8f;
    float rotateTimer = 2.f;
    int moveState = 0;
    int keepTime = 3;
    int randIndex = 0;
    bool isRollByAds = false;
    int rewardAngles[9] = {0, 45, 90, 135, 180, 225, 270, 315, 360};
    // Each segment's chance in percent.
    int segmentWeights[8] = {1, 10, 2, 30, 5, 35, 2, 15};

    void StartMove(bool isByAds);
    bool IsRolling() const { return isMoving; }

    // The segment a draw r in 0 … 99 lands on; `previous` when the weights run out first.
    int SegmentForDraw(int r, int previous) const;
    // Counter-clockwise angle from targetDir to the wheel's up axis, 0 … 360.
    float WheelAngle() const;

    void Start() override;
    void Update() override;

    static constexpr float kTick = 1.f / 60.f;
    // Ticks one frame may run: a stall longer than this slows the spin instead of jumping it.
    static constexpr int kMaxTicksPerFrame = 30;

private:
    void Turn(float degrees);
    // One 1/60 s step of the spin; false once it has stopped.
    bool Tick();
    float tickTime_ = 0.f;
};

}  // namespace td
