#include "vehicles/car_ai_control.h"

#include <array>
#include <cmath>

#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/ui/ui_widget.h"
#include "state/match_state.h"
#include "state/way_point.h"
#include "vehicles/car_ai_manager.h"
#include "vehicles/car_controller.h"
#include "vehicles/car_health.h"
#include "vehicles/segment_math.h"

namespace td {

TD_STATIC_RESET([] { CarAIControl::_timeLastAIFinished = 0.f; });

namespace {

// The match state as the drivers see it: no match manager means nothing is running.
bool MatchIdle() {
    return !MatchState::current || MatchState::current->mGameState == E_GameState::ReadyGame;
}

CarController* PlayerCar() { return MatchState::current ? MatchState::current->mPlayer.get() : nullptr; }

// One ray of the sensing fan.
struct SenseRay {
    float angle;   // degrees, positive to the right
    int length;    // 0 wide, 1 tight, 2 side
    float value;   // contribution at the origin
};
constexpr SenseRay kSenseRays[6] = {
    {25.f, 0, -0.5f}, {-25.f, 0, 0.5f}, {7.f, 1, -1.f}, {-7.f, 1, 1.f}, {90.f, 2, -1.f}, {-90.f, 2, 1.f},
};

// Each ray's turn about the car's up, as the half-angle cosine and sine: worked out once by the same
// call a fresh turn makes, so a turn built from them each step is the same bit for bit.
struct RayTurn {
    float w, s;
};
const std::array<RayTurn, 6>& RayTurns() {
    static const std::array<RayTurn, 6> turns = [] {
        std::array<RayTurn, 6> t{};
        for (size_t i = 0; i < t.size(); ++i) {
            const Quaternion q = Quat::AngleAxis(kSenseRays[i].angle, kVec3Up);
            t[i] = {q.w, q.y};
        }
        return t;
    }();
    return turns;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Set-up and schedule

void CarAIControl::Awake() {
    carController = GetComponent<CarController>();
    carHealth = GetComponent<CarHealth>();

    GameObject& nav = GameObject::Create("Navigator", &transform());
    const int navLayer = LayerMask::NameToLayer("Navigator");
    if (navLayer >= 0) nav.SetLayer(navLayer);
    nav.transform().SetLocalPosition(kVec3Zero);
    navigatorObject = &nav;
    NavMeshAgent& agent = nav.AddComponent<NavMeshAgent>();
    agent.radius = 1.f;
    agent.speed = 1.f;
    agent.angularSpeed = 1000.f;
    agent.height = 1.f;
    agent.avoidancePriority = 50;
    navigator = &agent;

    SetTimeLastAIFinished(float(Time::time));
}

void CarAIControl::Update() {
    if (MatchIdle()) return;
    // The path is planned from where the car stands: the navigator rides at the car's origin.
    if (navigatorObject) navigatorObject->transform().SetLocalPosition(kVec3Zero);
    UpdateEdgeTip();
}

void CarAIControl::FixedUpdate() {
    if (carController && carController->isDead) TrackRecovery(true);
    if (MatchIdle() || !carController || carController->isDead) return;
    Targeting();
    float pathSteer = 0.f;
    if (Navigation(pathSteer)) SteerAndRecover(pathSteer);
    FixedRaycasts(10, 10, 3, mCarLayers);
    ApplyTorques();
}

// ---------------------------------------------------------------------------------------------
// Targeting

void CarAIControl::InitNavigationTarget() { TargetIfAny(GetNearCarNow()); }

void CarAIControl::Targeting() {
    const float now = float(Time::time);
    if (now > TimeLastAIFinished() + MinTimeToAILogic) {
        SetTimeLastAIFinished(now);
        TargetIfAny(GetNearCarNow());
        if (MatchState::current && carController) MatchState::current->stats.AddRetarget(carController->carGameId);
    }
    CarController* player = PlayerCar();
    CarAIManager* manager = CarAIManager::Instance;
    if (player && manager && manager->NavigatePlayerNum() == 0 && IsNearPlayer() && carHealth &&
        carHealth->health >= 0.1f * carHealth->healthMax)
        waypointsContainer = &player->transform();
}

Transform* CarAIControl::GetNearCarNow() {
    Transform* answer = GetTheSafeWayPoint();
    float best = 999.f;
    CarAIManager* manager = CarAIManager::Instance;
    if (!manager) return answer;
    const Vector3 here = transform().position();
    const float myHealth = carHealth ? carHealth->health : 0.f;
    for (const Ref<CarAIControl>& ref : manager->playerAIs) {
        CarAIControl* other = ref.get();
        if (!other || other->carController == carController) continue;
        const float d = Vec3::Distance(here, other->transform().position());
        const float theirHealth = other->carHealth ? other->carHealth->health : 0.f;
        if (d < best && myHealth >= theirHealth) {
            answer = &other->transform();
            best = d;
        }
    }
    return answer;
}

bool CarAIControl::IsNearPlayer() {
    CarController* player = PlayerCar();
    CarAIManager* manager = CarAIManager::Instance;
    if (!player) return false;
    const Vector3 target = player->transform().position();
    const float mine = Vec3::Distance(target, transform().position());
    if (!manager) return true;
    for (const Ref<CarAIControl>& ref : manager->playerAIs) {
        CarAIControl* other = ref.get();
        if (!other || other->carController == carController) continue;
        if (Vec3::Distance(target, other->transform().position()) < mine) return false;
    }
    return true;
}

Transform* CarAIControl::GetTheSafeWayPoint() {
    if (!MatchState::current) return nullptr;
    const std::vector<WayPoint*>& points = MatchState::current->GetGameWorldPoint();
    const Vector3 here = transform().position();
    // Counted first, then drawn, so the draw needs no list of its own.
    int far = 0;
    Transform* farthest = nullptr;
    float farthestDistance = -1.f;
    for (WayPoint* wp : points) {
        if (!wp) continue;
        const float d = Vec3::Distance(here, wp->transform().position());
        if (d > 20.f) ++far;
        if (d > farthestDistance) {
            farthestDistance = d;
            farthest = &wp->transform();
        }
    }
    if (far == 0) return farthest;
    int pick = Random::Range(0, far);
    for (WayPoint* wp : points) {
        if (!wp || Vec3::Distance(here, wp->transform().position()) <= 20.f) continue;
        if (pick-- == 0) return &wp->transform();
    }
    return farthest;
}

// ---------------------------------------------------------------------------------------------
// Navigation

bool CarAIControl::Navigation(float& pathSteer) {
    if (!waypointsContainer) {
        CarController* player = PlayerCar();
        if (!player) return false;
        if (carHealth && carHealth->IsLowHealth())
            TargetIfAny(GetTheSafeWayPoint());
        else
            waypointsContainer = &player->transform();
    }

    pathSteer = 0.f;
    if (navigator) {
        // Read before the new destination: it leads along last step's path.
        const Vector3 local = transform().InverseTransformDirection(navigator->desiredVelocity());
        pathSteer = Mathf::Clamp(local.x * 1.5f, -1.f, 1.f);
        if (Transform* target = waypointsContainer.get(); target && navigator->isOnNavMesh())
            navigator->SetDestination(target->position());
    }
    lastPathSteer_ = pathSteer;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Sensing, steering, recovery and the drive command

void CarAIControl::FixedRaycasts(int wideRayLength, int tightRayLength, int sideRayLength, int obstacleLayers) {
    const Vector3 forward = transform().forward();
    const Vector3 up = transform().up();
    Vector3 origin = transform().position();
    if (carController)
        if (Transform* wheel = carController->GetWheelCollider(0)) origin.y = wheel->position().y;

    const float lengths[3] = {float(wideRayLength), float(tightRayLength), float(sideRayLength)};
    const Rigidbody* self = carController && carController->m_Rigidbody ? carController->m_Rigidbody
                                                                          : GetComponent<Rigidbody>();
    const QueryIgnore ignore = self ? QueryIgnore(self) : QueryIgnore();

    // The fan turns about the car's up: its axis is the same for every ray.
    const Vector3 axis = Vec3::Normalized(up);
    const std::array<RayTurn, 6>& turns = RayTurns();
    bool anyHit = false;
    float sum = 0.f;
    for (size_t i = 0; i < std::size(kSenseRays); ++i) {
        const SenseRay& ray = kSenseRays[i];
        const float length = lengths[ray.length];
        if (length <= 0.f) continue;
        const Vector3 dir = axis == kVec3Zero ? forward : Quaternion(turns[i].w, axis * turns[i].s) * forward;
        RaycastHit hit;
        if (Physics::Raycast(origin, dir, length, obstacleLayers, &hit, ignore)) {
            anyHit = true;
            sum += ray.value * (1.f - hit.distance / length);
        }
    }
    if (!anyHit) {
        rayInput = 0.f;
        ignoreWaypointNow = false;
        return;
    }
    rayInput = sum;
    ignoreWaypointNow = std::fabs(rayInput) > 0.5f;
}

double CarAIControl::RecoveringFor() const {
    return recoveringSince_ < 0.0 ? 0.0 : Time::time - recoveringSince_;
}

void CarAIControl::TrackRecovery(bool wasRecovering) {
    const bool recovering = brakeInput != 0.f && !(carController && carController->isDead);
    if (recovering && recoveringSince_ < 0.0) recoveringSince_ = Time::time;
    if (!recovering && wasRecovering && recoveringSince_ >= 0.0) {
        if (MatchState::current) MatchState::current->stats.AddRecovery(Time::time - recoveringSince_);
        recoveringSince_ = -1.0;
    }
}

void CarAIControl::SteerAndRecover(float pathSteer) {
    const bool wasRecovering = brakeInput != 0.f;
    const float s = brakeInput == 0.f ? rayInput + (ignoreWaypointNow ? 0.f : pathSteer) : -pathSteer - rayInput;
    steerInput = Mathf::Clamp(s, -1.f, 1.f);
    accelInput = 1.f;

    const float speed = carController ? carController->CurrentSpeed() : 0.f;
    if (isColliderWall && speed <= 0.1f) brakeInput = -1.f;
    // Pressed into a wall at full throttle our tyres creep a little and may never read 0.1:
    // a second of crawling against it counts as stopped.
    wallStall_ = isColliderWall && brakeInput == 0.f && speed < kStallSpeed ? wallStall_ + Time::fixedDeltaTime : 0.f;
    if (wallStall_ + 1e-4f >= kStallSeconds) brakeInput = -1.f;
    if (brakeInput != 0.f && speed > 10.f) {
        brakeInput = 0.f;
        isColliderWall = false;
    }
    if (brakeInput != 0.f) transform().Rotate(kVec3Up, rotSpeed * Time::fixedDeltaTime * brakeSteerInput, Space::Self);
    TrackRecovery(wasRecovering);
}

void CarAIControl::ApplyTorques() {
    if (carController) carController->Move(steerInput, accelInput, 0.f, 0.f);
}

namespace {
bool IsWall(const Collision& collision) {
    return (collision.gameObject && collision.gameObject->CompareTag("StaticObstacle")) ||
           (collision.collider && collision.collider->gameObject().CompareTag("StaticObstacle"));
}
}  // namespace

void CarAIControl::OnCollisionStay(const Collision& collision) {
    // A recovery can end while the car still touches the wall; stopping against it later brings
    // no new collision begin, so a car standing still at a wall takes it as a fresh hit.
    if (isColliderWall || !carController || carController->CurrentSpeed() > 0.1f || !IsWall(collision)) return;
    OnCollisionEnter(collision);
}

void CarAIControl::OnCollisionEnter(const Collision& collision) {
    if (isColliderWall || !IsWall(collision)) return;
    isColliderWall = true;
    TargetIfAny(GetTheSafeWayPoint());

    // Turn away from the side the new waypoint is on; ahead, behind or none counts as right.
    brakeSteerInput = -1.f;
    if (Transform* target = waypointsContainer.get()) {
        const Vector3 to = target->position() - transform().position();
        if (Vec3::Cross(transform().forward(), to).y < 0.f) brakeSteerInput = 1.f;
    }
}

// ---------------------------------------------------------------------------------------------
// The off-screen arrow

void CarAIControl::SetEdgeTip(const Color& color) {
    if (!edgeTipPrefab) return;
    GameObject* tip = Instantiate(*edgeTipPrefab);
    if (!tip) return;
    edgeTipObj = tip;
    Transform* container = MatchState::current ? MatchState::current->edgeArrowTrans.get() : nullptr;
    tip->transform().SetParent(container, false);
    if (UIWidget* image = tip->GetComponent<UIWidget>()) image->color = color;
}

void CarAIControl::UpdateEdgeTip() {
    // Only the picture reads the arrow; the first drawn frame puts it in place at once.
    if (!gameObject().world().drawing()) return;
    CarController* player = PlayerCar();
    if (!player || !isShowEdgeTip) return;
    Camera* cam = Camera::main();
    if (!cam) return;
    Vector3 a = cam->WorldToScreenPoint(player->transform().position());
    Vector3 b = cam->WorldToScreenPoint(transform().position());
    a.z = 0.f;
    b.z = 0.f;
    if (GameObject* tip = edgeTipObj.get()) SetOthersAt(a, b, tip);
}

void CarAIControl::SetOthersAt(const Vector3& playerPosition, const Vector3& otherPosition, GameObject* showUI) {
    if (!showUI) return;
    const float w = float(Screen::width), h = float(Screen::height);
    const Vector2 a(playerPosition.x, playerPosition.y), b(otherPosition.x, otherPosition.y);
    struct Edge {
        Vector2 from, to;
        Vector2 inward;
    };
    const Edge edges[4] = {
        {{0.f, 0.f}, {0.f, h}, {15.f, 0.f}},   // left
        {{0.f, 0.f}, {w, 0.f}, {0.f, 15.f}},   // bottom
        {{0.f, h}, {w, h}, {0.f, -15.f}},      // top
        {{w, 0.f}, {w, h}, {-15.f, 0.f}},      // right
    };
    Vector2 p = SegmentMath::vectorNull;
    Vector2 t = p;
    for (const Edge& e : edges) {
        p = SegmentMath::GetIntersection(a, b, e.from, e.to);
        if (p != SegmentMath::vectorNull) {
            t = p + e.inward;
            break;
        }
    }
    showUI->SetActive(p != SegmentMath::vectorNull);

    Transform& tr = showUI->transform();
    const Vector3 q = tr.localPosition();
    const Vector3 target(t.x, t.y, 0.f);
    if (Vec3::Distance(q, target) < 3.f)
        tr.SetLocalPosition(Vec3::Lerp(q, target, 3.f * Time::deltaTime));
    else
        tr.SetLocalPosition(target);

    const Vector3 v(otherPosition.x - playerPosition.x, otherPosition.y - playerPosition.y, 0.f);
    const float alpha = Vec3::Angle(kVec3Up, v);
    const float sign = Mathf::Sign(Vec3::Dot(Vec3::Cross(kVec3Up, v), Vector3(0.f, 0.f, 1.f)));
    tr.SetLocalEulerAngles({0.f, 0.f, alpha * sign});
}

void CarAIControl::DestroySelf() {
    if (GameObject* tip = edgeTipObj.get()) Destroy(tip);
}

}  // namespace td
