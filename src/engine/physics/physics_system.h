// The per-world Bullet world: bodies, colliders, wheels, the step and its callbacks, queries.
// Made on first use by the first collider, body or query of a world.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/physics_types.h"

class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btBroadphaseInterface;
class btSequentialImpulseConstraintSolver;
class btDiscreteDynamicsWorld;
class btCollisionObject;
class btVector3;
struct btOverlapFilterCallback;

namespace td {

class Collider;
class Rigidbody;
class WheelCollider;
class QueryIndex;

class PhysicsSystem final : public WorldSystem {
public:
    PhysicsSystem();
    ~PhysicsSystem() override;

    // The world's physics, made if it has none yet.
    static PhysicsSystem& Of(World& world);
    // The current world's physics, or nullptr when there is no world.
    static PhysicsSystem* Current();

    void FixedStep(float dt) override;

    Vector3 gravity() const { return gravity_; }
    void SetGravity(const Vector3& g);

    // Moves everything scripts have moved into the physics now (each step does this itself).
    void SyncTransforms();

    bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                 RaycastHit* hit, QueryIgnore ignore, QueryTriggerInteraction triggers);
    // Appends to `out` (cleared first) in creation order.
    void OverlapSphere(const Vector3& center, float radius, int layerMask, std::vector<Collider*>& out,
                       QueryIgnore ignore, QueryTriggerInteraction triggers);

    // Queries take their candidates from Bullet's own broadphase walk instead of the index: the
    // same answers, slower; lets a check hold the index against Bullet.
    void SetQueriesWalkBroadphase(bool on) { walkBroadphase_ = on; }

    const std::vector<WheelCollider*>& wheels() const { return wheels_; }
    int stepCount() const { return stepCount_; }
    int bodyCount() const { return int(bodies_.size()); }
    int colliderCount() const { return int(colliders_.size()); }

    // Hooks of the components.
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void AddBody(Rigidbody& b);
    void RemoveBody(Rigidbody& b);
    void AddWheel(WheelCollider& w);
    void RemoveWheel(WheelCollider& w);
    // During the wheels' step: how many wheels stand on `b`, each counted under the body it found
    // last (this step for those already stepped, the one before for the rest).
    int WheelsOn(const Rigidbody* b) const;
    void WheelChangedBody(const Rigidbody* was, const Rigidbody* now);

    void RefreshAabb(btCollisionObject* obj);
    // Puts a body into Bullet or takes it out, as its colliders need.
    void UpdateBodyPresence(Rigidbody& b);

    // The collider behind a Bullet object (and compound child), or nullptr.
    Collider* ColliderOf(const btCollisionObject* obj, int childIndex) const;
    Collider* ColliderOfPublic(const btCollisionObject* obj, int childIndex) const { return ColliderOf(obj, childIndex); }

    // Pair filter used by the broadphase.
    bool ShouldPair(const btCollisionObject* a, const btCollisionObject* b) const;

private:
    struct Pair {
        uint64_t keyA = 0, keyB = 0;  // creation orders, keyA < keyB
        Ref<Collider> a, b;
        Ref<Rigidbody> bodyA, bodyB;
        bool trigger = false;
        bool broken = false;  // a side left the physics since the pair began
        // How far into the step a swept trigger first touched (0 for what Bullet found).
        float when = 0.f;
        // Per step contact data (collisions only).
        Collision fromA;  // what A receives (B's side)
        Collision fromB;
    };
    enum class EventKind { Enter, Stay, Exit };
    struct Event {
        uint32_t index;  // into ended_ when the pair ended, else into pairs_
        bool ended;
        EventKind kind;
        float when;    // an enter's pair's `when`; 0 for the rest
        uint32_t seq;  // place in the pairs' order, which breaks ties
    };

    // Every Bullet object enters and leaves the world through these, so the queries' index
    // always holds what the broadphase holds.
    void JoinWorld(Collider& c);  // its own object
    void JoinWorld(Rigidbody& b);
    void LeaveWorld(btCollisionObject* o);
    void LeaveWorld(Rigidbody& b);
    void AttachCollider(Collider& c, Rigidbody* body);
    void DetachCollider(Collider& c);
    void AddOwnObject(Collider& c);
    void PlaceOwnObject(Collider& c);
    void SyncBodies();
    void StepWheels(float dt);
    void WriteBackBodies();
    void GatherContacts();
    // The swept triggers' pairs of this step, joined to Bullet's when contacts are gathered.
    void SweepTriggers();
    void SweepAgainst(Collider& s, const btVector3& from, const btVector3& to, btCollisionObject& o);
    void SweepWithBullet(Collider& s, const btVector3& from, const btVector3& to, btCollisionObject& o);
    void AddSweptPair(Collider& s, Collider* other, float when);
    bool Sweeps(const Collider& c) const;
    void DeliverEvents();
    void Deliver(Pair& p, EventKind kind);
    // A pair of a and b, a the one made first.
    static Pair NewPair(Collider& a, Collider& b, bool trigger);

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::unique_ptr<btOverlapFilterCallback> filter_;
    std::unique_ptr<QueryIndex> index_;

    std::vector<Collider*> colliders_;  // every registered collider, creation order not kept
    std::vector<Collider*> swept_;      // the triggers swept by us instead of Bullet, joining order
    std::vector<Rigidbody*> bodies_;
    std::vector<WheelCollider*> wheels_;
    // Wheels per body for the wheels' step; bodies compared by address only, as a wheel may
    // still name one that is gone.
    std::vector<std::pair<const Rigidbody*, int>> wheelTally_;
    std::vector<Pair> pairs_;  // sorted by (keyA, keyB) after each step
    std::vector<Pair> scratch_;
    std::vector<Pair> sweptPairs_;  // what the swept triggers met this step, found before Bullet's step
    std::vector<Pair> sorted_;
    std::vector<Collider*> bodyScratch_;  // AddBody and RemoveBody's lists of colliders
    std::vector<uint32_t> sortOrder_;
    std::vector<Event> events_;
    std::vector<Pair> ended_;
    Vector3 gravity_{0.f, -9.81f, 0.f};
    int stepCount_ = 0;
    bool delivering_ = false;
    bool walkBroadphase_ = false;
};

}  // namespace td
