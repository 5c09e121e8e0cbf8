// The physical driver of one car: turns a steering and a throttle value into steer angles and
// wheel torques every physics step, helps the car hold its heading, caps its speed, stops it when
// it slides backwards, presses it to the ground and keeps a small gear and revolution model for the
// engine sound. It also carries the car's identity in the match.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace td {

class Rigidbody;
class WheelCollider;

enum class CarDriveType { FrontWheelDrive = 0, BackWheelDrive = 1, FourWheelDrive = 2 };
enum class SpeedType { MPH = 0, KPH = 1 };

class CarController : public Behaviour {
public:
    static constexpr int NoOfGears = 5;
    // Velocity magnitude to the speed unit every driver and camera threshold uses.
    static constexpr float kSpeedUnit = 2.23693629f;

    // Identity and game state.
    bool isAI = false;
    GameObject* carBodyTrigger = nullptr;
    std::vector<GameObject*> trailEffects;  // one per arena style
    std::string carTypeId;
    std::string carGameId;
    bool isDead = false;

    // Tuning, from the car template. Wheel order: 0, 1 front; 2, 3 rear.
    CarDriveType m_CarDriveType = CarDriveType::FourWheelDrive;
    std::array<WheelCollider*, 4> m_WheelColliders{};
    std::array<GameObject*, 4> m_WheelMeshes{};
    Vector3 m_CentreOfMassOffset{0.f};
    float m_MaximumSteerAngle = 0.f;
    float m_SteerHelper = 0.f;
    float m_TractionControl = 0.f;
    float m_FullTorqueOverAllWheels = 0.f;
    float m_ReverseTorque = 0.f;
    float m_MaxHandbrakeTorque = 0.f;
    float m_Downforce = 100.f;
    SpeedType m_SpeedType = SpeedType::MPH;
    float m_Topspeed = 200.f;
    float m_RevRangeBoundary = 1.f;
    float m_SlipLimit = 0.f;
    float m_BrakeTorque = 0.f;

    // Driving state.
    float m_SteerAngle = 0.f;
    int m_GearNum = 0;
    float m_GearFactor = 0.f;
    float m_OldRotation = 0.f;
    float m_CurrentTorque = 0.f;
    Rigidbody* m_Rigidbody = nullptr;
    float BrakeInput = 0.f;
    float AccelInput = 0.f;
    float Revs = 0.f;
    bool Skidding = false;
    float speed = 0.f;
    bool braketorque = false;

    void Awake() override;
    void Start() override;

    void Move(float steering, float accel, float footbrake, float handbrake);
    void InitLevelData();

    float CurrentSpeed() const;
    float MaxSpeed() const { return m_Topspeed; }
    float GetCameraSpeed() const { return CurrentSpeed() * 1.8f; }
    Transform* GetWheelCollider(int index) const;
    bool IsForwardNow() const;
    float CurrentSteerAngle() const { return m_SteerAngle; }

    // The steps of Move, public so each can be exercised on its own.
    void SteerHelper();
    void ApplyDrive(float accel, float footbrake);
    void CapSpeed();
    void CalculateGearFactor();
    void CalculateRevs();
    void GearChanging();
    void AddDownForce();
    void TractionControl();

private:
    void AdjustTorque(float forwardSlip);
    bool IsDriven(int wheel) const;
};

}  // namespace td
