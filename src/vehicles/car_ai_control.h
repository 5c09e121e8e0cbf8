// A computer car's driver: picks what to chase (the player, a rival it can beat, or a far
// waypoint when weak), follows a navigation path there, steers away from cars its rays see,
// spins free after hitting a wall, and drives at full throttle. It also keeps the car's
// off-screen arrow on the HUD.
#pragma once

#include "engine/core/engine.h"
#include "engine/physics/layer_mask.h"

namespace td {

class CarController;
class CarHealth;
class NavMeshAgent;
struct Collision;

class CarAIControl : public Behaviour {
public:
    // The whole field re-targets at most once per this many seconds; each slot goes to the car
    // that re-targeted longest ago.
    static constexpr float MinTimeToAILogic = 3.f;
    static inline float _timeLastAIFinished = 0.f;
    static float TimeLastAIFinished() { return _timeLastAIFinished; }
    static void SetTimeLastAIFinished(float t) { _timeLastAIFinished = t; }

    CarController* carController = nullptr;
    CarHealth* carHealth = nullptr;
    // What the car heads for; empty also once that object is destroyed.
    Ref<Transform> waypointsContainer;
    NavMeshAgent* navigator = nullptr;
    GameObject* navigatorObject = nullptr;

    float rayInput = 0.f;
    bool ignoreWaypointNow = false;
    float steerInput = 0.f;
    float accelInput = 0.f;
    float brakeInput = 0.f;
    float brakeSteerInput = 0.f;
    bool isColliderWall = false;
    float rotSpeed = 100.f;
    int mCarLayers = LayerMask::kEverything;

    // The obstacle pass: kept as tuning, but a later car pass would overwrite it, so it is not run.
    int mObstacleLayers = LayerMask::kEverything;
    int mWideRayLength = 20;
    int mTightRayLength = 20;
    int mSideRayLength = 3;

    const Prefab* edgeTipPrefab = nullptr;
    Ref<GameObject> edgeTipObj;
    bool isShowEdgeTip = true;

    void Awake() override;
    void Update() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const Collision& collision) override;
    void OnCollisionStay(const Collision& collision) override;

    void SetNavigationTarget(Transform* target) { waypointsContainer = target; }
    Transform* GetNavigationTarget() const { return waypointsContainer.get(); }
    void InitNavigationTarget();

    // The nearest other computer car this one is at least as healthy as, else a far waypoint.
    Transform* GetNearCarNow();
    // No other computer car is strictly nearer to the player's car. Needs the player's car.
    bool IsNearPlayer();
    // The nearest other car still alive, the player's included; nullptr when there is none.
    Transform* NearestCar();
    // Where the path leads for this target: the target itself, and in sudden death a car's
    // position some way along its motion.
    Vector3 HuntPoint(Transform& target) const;
    static constexpr float kMaxLeadSeconds = 1.5f;
    // A random waypoint more than 20 units away; the farthest one when none is that far;
    // nullptr when the arena has no waypoints.
    Transform* GetTheSafeWayPoint();

    // One sensing pass: writes rayInput and ignoreWaypointNow.
    void FixedRaycasts(int wideRayLength, int tightRayLength, int sideRayLength, int obstacleLayers);
    // Steering from the path steer and the last sensing pass, then the wall recovery.
    void SteerAndRecover(float pathSteer);
    void ApplyTorques();

    // The off-screen arrow.
    void SetEdgeTip(const Color& color);
    void SetOthersAt(const Vector3& playerPosition, const Vector3& otherPosition, GameObject* showUI);
    void DestroySelf();

    // The path steer of the last navigation step (for tuning views and tests).
    float lastPathSteer() const { return lastPathSteer_; }
    // Seconds the running wall recovery has lasted; 0 when the car is not recovering.
    double RecoveringFor() const;
    // Game time of this car's last timed re-target (its creation before the first).
    double lastRetargetTime() const { return lastRetargetTime_; }
    // This car re-targeted longest ago of the field's drivers (the first of them in the
    // opponents' order on a tie), so the shared slot is its turn.
    bool LongestWaiting() const;

private:
    void Targeting();
    // False when the navigation and steering work ends early this step.
    bool Navigation(float& pathSteer);
    void UpdateEdgeTip();
    // Sets the target when there is an answer; a missing waypoint keeps the old target.
    void TargetIfAny(Transform* target) {
        if (target) waypointsContainer = target;
    }

    static constexpr float kStallSpeed = 1.f;    // speed unit
    static constexpr float kStallSeconds = 1.f;
    // A recovery backs off the wall for a moment, turning its body, then drives on once its nose
    // points at open ground; a try that has not got the car free starts again the other way, and
    // a car still not free after the last try is set down on the nearest spawn point.
    static constexpr float kBackSeconds = 1.2f;
    static constexpr float kTrySeconds = 3.f;
    static constexpr float kGiveUpSeconds = 7.5f;
    static constexpr float kClearAhead = 3.f;     // metres of open ground ahead that count as free
    static constexpr float kFreeDistance = 2.f;   // metres from where the recovery began
    static constexpr float kNoseHalfWidth = 1.f;
    static constexpr float kWayOutDegrees = 60.f;  // the nose this near the way out counts as turned
    bool NoseClear() const;
    void BeginRecovery();
    void EndRecovery();
    void NoteWall(const Collision& collision);
    // Times a recovery from its first step to its last for the match's figures.
    void TrackRecovery(bool wasRecovering);

    float lastPathSteer_ = 0.f;
    float wallStall_ = 0.f;
    double recoveringSince_ = -1.0;
    double lastRetargetTime_ = 0.0;
    float footbrake_ = 0.f;         // -1 backs the car off during a recovery
    float tryTime_ = 0.f;
    float recoveryTime_ = 0.f;
    Vector3 recoverFrom_{0.f};
    Vector3 wallNormal_{0.f};       // horizontal, away from the wall it met
};

}  // namespace td
