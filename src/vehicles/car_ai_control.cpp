#include "vehicles/car_ai_control.h"

#include <algorithm>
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
#include "vehicles/out_of_bounds.h"
#include "vehicles/segment_math.h"

namespace td {

TD_STATIC_RESET([] { CarAIControl::_timeLastAIFinished = 0.f; });

namespace {

// The match state as the drivers see it: no match manager means nothing is running.
bool MatchIdle(const Component& driver) {
    const MatchState* match = Find<MatchState>(driver);
    return !match || match->mGameState == E_GameState::ReadyGame;
}

CarController* PlayerCar(const Component& driver) {
    const MatchState* match = Find<MatchState>(driver);
    return match ? match->mPlayer.get() : nullptr;
}

// One ray of the sensing fan.
struct SenseRay {
    float angle;   // degrees, positive to the right
    int length;    // 0 wide, 1 tight, 2 side
    float value;   // contribution at the origin
};
// Hits on the right count negative and steer left, hits on the left do the opposite. The pairs
// mirror each other, so equal hits on both sides cancel out.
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
            // A turn about the up axis has no x or z part, so w and y hold all of it. For 25
            // degrees they are about 0.976 and 0.216, the cosine and sine of 12.5.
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
    lastRetargetTime_ = Time::time;
}

void CarAIControl::Update() {
    if (MatchIdle(*this)) return;
    // The path is planned from where the car stands: the navigator rides at the car's origin.
    if (navigatorObject) navigatorObject->transform().SetLocalPosition(kVec3Zero);
    UpdateEdgeTip();
}

void CarAIControl::FixedUpdate() {
    if (carController && carController->isDead) TrackRecovery(true);
    if (MatchIdle(*this) || !carController || carController->isDead) return;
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
    if (now > TimeLastAIFinished() + MinTimeToAILogic && LongestWaiting()) {
        SetTimeLastAIFinished(now);
        lastRetargetTime_ = Time::time;
        TargetIfAny(GetNearCarNow());
        if (MatchState* match = Find<MatchState>(*this); match && carController) match->stats.AddRetarget(carController->carGameId);
    }
    CarController* player = PlayerCar(*this);
    CarAIManager* manager = Find<CarAIManager>(*this);
    if (player && manager && manager->NavigatePlayerNum() == 0 && IsNearPlayer() && carHealth &&
        carHealth->health >= 0.1f * carHealth->healthMax)
        waypointsContainer = &player->transform();
    // Sudden death: every computer car goes for the nearest car, whoever it is.
    if (const MatchState* match = Find<MatchState>(*this); match && match->suddenDeath)
        if (Transform* nearest = NearestCar()) waypointsContainer = nearest;
}

Vector3 CarAIControl::HuntPoint(Transform& target) const {
    Vector3 at = target.position();
    if (const MatchState* match = Find<MatchState>(*this); !match || !match->suddenDeath) return at;
    // Two cars each chasing where the other is only circle each other with every shot behind:
    // in sudden death a driver heads for where its quarry will be when it gets there.
    const Rigidbody* body = target.gameObject().GetComponent<Rigidbody>();
    if (!body) return at;
    const float mySpeed = carController && carController->m_Rigidbody ? Vec3::Magnitude(carController->m_Rigidbody->velocity()) : 0.f;
    const float lead = std::min(Vec3::Distance(at, transform().position()) / std::max(mySpeed, 5.f), kMaxLeadSeconds);
    Vector3 ahead = body->velocity() * lead;
    ahead.y = 0.f;
    return at + ahead;
}

Transform* CarAIControl::NearestCar() {
    const Vector3 here = transform().position();
    Transform* answer = nullptr;
    float best = 0.f;
    auto consider = [&](CarController* car) {
        if (!car || car == carController || car->isDead) return;
        const float d = Vec3::Distance(here, car->transform().position());
        if (!answer || d < best) {
            answer = &car->transform();
            best = d;
        }
    };
    consider(PlayerCar(*this));
    if (CarAIManager* manager = Find<CarAIManager>(*this))
        for (const Ref<CarAIControl>& ref : manager->playerAIs)
            if (CarAIControl* other = ref.get()) consider(other->carController);
    return answer;
}

bool CarAIControl::LongestWaiting() const {
    CarAIManager* manager = Find<CarAIManager>(*this);
    if (!manager) return true;
    bool before = true;  // the other car comes before this one in the opponents' order
    for (const Ref<CarAIControl>& ref : manager->playerAIs) {
        const CarAIControl* other = ref.get();
        if (other == this) {
            before = false;
            continue;
        }
        if (!other || !other->isActiveAndEnabled() || !other->carController || other->carController->isDead) continue;
        if (other->lastRetargetTime_ < lastRetargetTime_ || (before && other->lastRetargetTime_ == lastRetargetTime_))
            return false;
    }
    return true;
}

Transform* CarAIControl::GetNearCarNow() {
    Transform* answer = GetTheSafeWayPoint();
    float best = 999.f;
    CarAIManager* manager = Find<CarAIManager>(*this);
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
    CarController* player = PlayerCar(*this);
    CarAIManager* manager = Find<CarAIManager>(*this);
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
    const MatchState* match = Find<MatchState>(*this);
    if (!match) return nullptr;
    const std::vector<WayPoint*>& points = match->GetGameWorldPoint();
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
        CarController* player = PlayerCar(*this);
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
            navigator->SetDestination(HuntPoint(*target));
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
    // The rays start at the height of the first wheel instead of the car's origin, when that wheel
    // exists.
    if (carController)
        if (Transform* wheel = carController->GetWheelCollider(0)) origin.y = wheel->position().y;

    const float lengths[3] = {float(wideRayLength), float(tightRayLength), float(sideRayLength)};
    const Rigidbody* self = carController && carController->m_Rigidbody ? carController->m_Rigidbody
                                                                          : GetComponent<Rigidbody>();
    // The car's own body is left out of the query, or the rays could hit the car they start in.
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
        // Multiplying the axis by the stored sine rebuilds the turn for the car's present tilt. A
        // zero axis cannot define a turn, so the ray then points straight ahead.
        const Vector3 dir = axis == kVec3Zero ? forward : Quaternion(turns[i].w, axis * turns[i].s) * forward;
        RaycastHit hit;
        if (Physics::Raycast(origin, dir, length, obstacleLayers, &hit, ignore)) {
            anyHit = true;
            // The weight falls evenly from full at the origin to nothing at the ray's end. The
            // right tight ray, 10 long and hit at 4, adds -1 * (1 - 0.4) = -0.6.
            sum += ray.value * (1.f - hit.distance / length);
        }
    }
    if (!anyHit) {
        // Cleared explicitly, or the car would go on dodging an obstacle it has already passed.
        rayInput = 0.f;
        ignoreWaypointNow = false;
        return;
    }
    rayInput = sum;
    // Above 0.5 the obstacle alone decides the steering; the -0.6 of a single close hit is enough
    // to drop the path.
    ignoreWaypointNow = std::fabs(rayInput) > 0.5f;
}

double CarAIControl::RecoveringFor() const {
    return recoveringSince_ < 0.0 ? 0.0 : Time::time - recoveringSince_;
}

void CarAIControl::TrackRecovery(bool wasRecovering) {
    const bool recovering = brakeInput != 0.f && !(carController && carController->isDead);
    if (recovering && recoveringSince_ < 0.0) recoveringSince_ = Time::time;
    if (!recovering && wasRecovering && recoveringSince_ >= 0.0) {
        if (MatchState* match = Find<MatchState>(*this)) match->stats.AddRecovery(Time::time - recoveringSince_);
        recoveringSince_ = -1.0;
    }
}

void CarAIControl::SteerAndRecover(float pathSteer) {
    const bool wasRecovering = brakeInput != 0.f;
    const float s = brakeInput == 0.f ? rayInput + (ignoreWaypointNow ? 0.f : pathSteer) : -pathSteer - rayInput;
    steerInput = Mathf::Clamp(s, -1.f, 1.f);
    accelInput = 1.f;
    footbrake_ = 0.f;

    const float speed = carController ? carController->CurrentSpeed() : 0.f;
    if (isColliderWall && speed <= 0.1f) brakeInput = -1.f;
    // Pressed into a wall at full throttle our tyres creep a little and may never read 0.1:
    // a second of crawling against it counts as stopped.
    wallStall_ = isColliderWall && brakeInput == 0.f && speed < kStallSpeed ? wallStall_ + Time::fixedDeltaTime : 0.f;
    if (wallStall_ + 1e-4f >= kStallSeconds) brakeInput = -1.f;
    if (brakeInput != 0.f && !wasRecovering) BeginRecovery();

    if (brakeInput != 0.f) {
        recoveryTime_ += Time::fixedDeltaTime;
        tryTime_ += Time::fixedDeltaTime;
        if (tryTime_ >= kTrySeconds) {
            tryTime_ = 0.f;
            brakeSteerInput = -brakeSteerInput;
        }
        const bool backing = tryTime_ < kBackSeconds;
        const Rigidbody* body = carController ? carController->m_Rigidbody : nullptr;
        const bool forward = body && Vec3::Dot(body->velocity(), transform().forward()) > 0.f;
        Vector3 nose = transform().forward();
        nose.y = 0.f;
        nose = Vec3::Normalized(nose);
        // How far the nose is off the way out the walls pushed back to, positive to the right.
        const float offWayOut = wallNormal_ == kVec3Zero
                                    ? 0.f
                                    : std::atan2(Vec3::Cross(nose, wallNormal_).y, Vec3::Dot(nose, wallNormal_)) * Mathf::Rad2Deg;
        const bool clear = NoseClear() && std::fabs(offWayOut) < kWayOutDegrees;
        const Vector3 moved = transform().position() - recoverFrom_;
        // Free: facing open ground and rolling forward past 10, or a few metres from where it
        // stopped (a heavy car turning cannot reach 10 before it meets the next wall).
        if (!backing && clear && ((forward && speed > 10.f) || Vec3::Magnitude(Vector3(moved.x, 0.f, moved.z)) >= kFreeDistance)) {
            EndRecovery();
        } else if (recoveryTime_ >= kGiveUpSeconds) {
            if (auto* rescue = GetComponent<OutOfBounds>()) rescue->Rescue();
            if (MatchState* match = Find<MatchState>(*this)) ++match->stats.recoveryRescues;
            EndRecovery();
        } else {
            // Backing off the wall, then on at full throttle; the body turns until the nose is clear.
            if (backing) {
                accelInput = 0.f;
                footbrake_ = -1.f;
            } else if (wallNormal_ != kVec3Zero) {
                // Forward again: along the way out, not the reversed path steer meant for backing.
                steerInput = Mathf::Clamp(offWayOut / 45.f, -1.f, 1.f);
            }
            if (!clear) transform().Rotate(kVec3Up, rotSpeed * Time::fixedDeltaTime * brakeSteerInput, Space::Self);
        }
    }
    TrackRecovery(wasRecovering);
}

void CarAIControl::BeginRecovery() {
    recoverFrom_ = transform().position();
    tryTime_ = 0.f;
    recoveryTime_ = 0.f;
    // Turn the nose towards the open side the wall pushed back from, the shorter way round.
    if (wallNormal_ != kVec3Zero) brakeSteerInput = Vec3::Cross(transform().forward(), wallNormal_).y < 0.f ? -1.f : 1.f;
}

void CarAIControl::EndRecovery() {
    brakeInput = 0.f;
    isColliderWall = false;
    wallStall_ = 0.f;
    footbrake_ = 0.f;
    accelInput = 1.f;
    wallNormal_ = kVec3Zero;
}

bool CarAIControl::NoseClear() const {
    static const int walls = LayerMask::GetMask("StaticObstacle");
    Vector3 origin = transform().position();
    if (carController)
        if (Transform* wheel = carController->GetWheelCollider(0)) origin.y = wheel->position().y;
    origin.y += 0.3f;
    Vector3 forward = transform().forward();
    forward.y = 0.f;
    if (Vec3::SqrMagnitude(forward) < 1e-6f) return false;
    forward = Vec3::Normalized(forward);
    const Vector3 side = Vec3::Cross(kVec3Up, forward);
    const Rigidbody* self = carController ? carController->m_Rigidbody : nullptr;
    const QueryIgnore ignore = self ? QueryIgnore(self) : QueryIgnore();
    // The middle and both front corners: a tree trunk or a post beside the nose stops a car too.
    for (float offset : {0.f, -kNoseHalfWidth, kNoseHalfWidth})
        if (Physics::Raycast(origin + side * offset, forward, kClearAhead, walls, nullptr, ignore)) return false;
    return true;
}

void CarAIControl::ApplyTorques() {
    if (carController) carController->Move(steerInput, accelInput, footbrake_, 0.f);
}

namespace {
bool IsWall(const Collision& collision) {
    // The tag may sit on the object reported by the collision or on the collider's own object, so
    // either one counts.
    return (collision.gameObject && collision.gameObject->CompareTag("StaticObstacle")) ||
           (collision.collider && collision.collider->gameObject().CompareTag("StaticObstacle"));
}
}  // namespace

void CarAIControl::NoteWall(const Collision& collision) {
    // Where the wall pushes back from: in a corner the two walls' pushes add up to the way out.
    Vector3 push(0.f);
    for (int i = 0; i < collision.contactCount; ++i) push += collision.GetContact(i).normal;
    push.y = 0.f;
    if (Vec3::SqrMagnitude(push) < 1e-8f) return;
    wallNormal_ = Vec3::Normalized(wallNormal_ * 0.8f + Vec3::Normalized(push) * 0.2f);
}

void CarAIControl::OnCollisionStay(const Collision& collision) {
    if (!IsWall(collision)) return;
    if (isColliderWall) {
        NoteWall(collision);
        return;
    }
    // A recovery can end while the car still touches the wall; stopping against it later brings
    // no new collision begin, so a car standing still at a wall takes it as a fresh hit.
    if (!carController || carController->CurrentSpeed() > 0.1f) return;
    OnCollisionEnter(collision);
}

void CarAIControl::OnCollisionEnter(const Collision& collision) {
    if (isColliderWall || !IsWall(collision)) return;
    isColliderWall = true;
    wallNormal_ = kVec3Zero;
    NoteWall(collision);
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
    const MatchState* match = Find<MatchState>(*this);
    Transform* container = match ? match->edgeArrowTrans.get() : nullptr;
    tip->transform().SetParent(container, false);
    if (UIWidget* image = tip->GetComponent<UIWidget>()) image->color = color;
}

void CarAIControl::UpdateEdgeTip() {
    // Only the picture reads the arrow; the first drawn frame puts it in place at once.
    if (!gameObject().world().drawing()) return;
    CarController* player = PlayerCar(*this);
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
    // The arrow is parented to the match's arrow container and not to the car, so it would outlive
    // the car if it were not destroyed here.
    if (GameObject* tip = edgeTipObj.get()) Destroy(tip);
}

}  // namespace td
