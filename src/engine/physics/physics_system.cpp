/*
 * Runs Bullet for a World and turns its contacts into enter, stay and exit callbacks on
 * behaviours. Solid colliders of a registered body are handled as children of that body's Bullet
 * object, while static colliders and triggers have an object of their own. FixedStep carries the
 * data round: script poses go in, swept triggers and wheels are handled, Bullet steps, poses come
 * back, contacts become sorted pairs, and the difference from the last step's pairs is delivered.
 * Sphere triggers on kinematic bodies stay out of Bullet's broadphase and are swept along their
 * path instead. Ray and sphere queries draw their candidates from a separate index, which has to
 * be told of each join, move and leave along with Bullet.
 */
#include "engine/physics/physics_system.h"

#include <algorithm>
#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <btBulletDynamicsCommon.h>

#include "engine/core/game_object.h"
#include "engine/core/library_time.h"
#include "engine/core/log.h"
#include "engine/physics/bullet_convert.h"
#include "engine/physics/collider.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/query_index.h"
#include "engine/physics/ray_shapes.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_sweep.h"
#include "engine/physics/wheel_collider.h"

namespace td {

namespace {

// Contact points closer than this count as touching.
constexpr float kTouchSolid = 0.01f;
// Bullet's manifolds also keep points that are still slightly apart. A gap of 0.005 counts as
// touching between two solids, but a trigger needs a distance of zero or less.
constexpr float kTouchTrigger = 0.f;

// Bullet asks this when the boxes of two objects begin to overlap and then keeps the pair. A later
// change of layer or kinematic state is therefore not noticed here for a pair it already has,
// which is why GatherContacts checks the body states again.
struct Filter final : btOverlapFilterCallback {
    const PhysicsSystem* system;
    explicit Filter(const PhysicsSystem* s) : system(s) {}
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        return system->ShouldPair(static_cast<const btCollisionObject*>(a->m_clientObject),
                                  static_cast<const btCollisionObject*>(b->m_clientObject));
    }
};

// The user index says which type the user pointer holds, so it must be read before the cast. The
// result is null for a collider without a body, and callers take that to mean static.
Rigidbody* BodyOf(const btCollisionObject* o) {
    if (o->getUserIndex() == kUserBody) return static_cast<Rigidbody*>(o->getUserPointer());
    if (o->getUserIndex() == kUserCollider) return static_cast<Collider*>(o->getUserPointer())->attachedRigidbody();
    return nullptr;
}

// Erases at most one entry and keeps the order of the rest; a missing entry is no error. The order
// matters for a body's solids_, where ColliderOf uses the position as the child index.
template <typename T>
void EraseOne(std::vector<T*>& v, T* x) {
    auto it = std::find(v.begin(), v.end(), x);
    if (it != v.end()) v.erase(it);
}

// The centre is scaled first, then rotated, then moved. With centre (1,0,0), scale 2 on each axis,
// no rotation and the object at (5,0,0), the result is (7,0,0).
Vector3 ColliderWorldPosition(const Collider& c) {
    const Transform& t = c.transform();
    return t.position() + t.rotation() * (c.center() * t.lossyScale());
}

// The box of a collider's own object as it stands, for one that is not in the broadphase.
btDbvtVolume OwnBox(const btCollisionObject& o) {
    btVector3 lo, hi;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
    return btDbvtVolume::FromMM(lo, hi);
}

// Bullet's step refreshes the box of every active object; a collider's own object (a trigger
// riding on a body, a moved static) only ever moves when we place it, and each placing refreshes
// its box then, so the step leaves those alone and refreshes only the bodies it moves itself.
class StepWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    // AddBody puts bodies into DISABLE_DEACTIVATION, which isActive() counts as active, so a
    // resting body passes this test too.
    void updateAabbs() override {
        for (int i = 0; i < m_collisionObjects.size(); i++) {
            btCollisionObject* o = m_collisionObjects[i];
            if (o->getInternalType() == btCollisionObject::CO_RIGID_BODY && o->isActive()) updateSingleAabb(o);
        }
    }
};

}  // namespace

// The parts are built in the order they need each other, and the filter is installed before any
// object can join, so no pair is formed without it. Bullet's pair cache keeps only the raw
// pointer, with filter_ as the owner. The layer table is loaded here because ShouldPair asks it
// from the first overlap on.
PhysicsSystem::PhysicsSystem() {
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<StepWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
    world_->setGravity(ToBt(gravity_));
    world_->setForceUpdateAllAabbs(false);
    filter_ = std::make_unique<Filter>(this);
    world_->getPairCache()->setOverlapFilterCallback(filter_.get());
    index_ = std::make_unique<QueryIndex>();
    PhysicsLayers::EnsureLoaded();
    // Room for a crowded match's contacts, so a busy step does not grow them mid-fight.
    constexpr size_t kPairs = 128;
    pairs_.reserve(kPairs);
    sweptPairs_.reserve(kPairs);
    scratch_.reserve(kPairs);
    sorted_.reserve(kPairs);
    sortOrder_.reserve(kPairs);
    events_.reserve(kPairs);
    ended_.reserve(kPairs);
    wheelTally_.reserve(64);
    // Every pooled bullet and effect registers its collider when it is taken: room for them all.
    colliders_.reserve(1024);
    swept_.reserve(1024);
    bodies_.reserve(256);
    wheels_.reserve(64);
}

// Colliders, bodies and wheels can outlive the system, since it holds only plain pointers to them.
// Each is taken out of Bullet while the world still exists and loses its pointer back here. A
// solid collider on a body may have no object of its own, which LeaveWorld accepts as null.
PhysicsSystem::~PhysicsSystem() {
    for (Rigidbody* b : bodies_) {
        LeaveWorld(*b);
        b->registered_ = false;
        b->system_ = nullptr;
        b->solids_.clear();
        b->triggers_.clear();
    }
    for (Collider* c : colliders_) {
        LeaveWorld(c->object_.get());
        c->registered_ = false;
        c->system_ = nullptr;
        c->body_ = nullptr;
    }
    for (WheelCollider* w : wheels_) w->system_ = nullptr;
}

// Creates the system on first use and hands it to the world, which owns it from then on. The
// reference is taken before the move because the local pointer is empty afterwards.
PhysicsSystem& PhysicsSystem::Of(World& world) {
    if (auto* s = world.GetSystem<PhysicsSystem>()) return *s;
    auto s = std::make_unique<PhysicsSystem>();
    PhysicsSystem& ref = *s;
    world.AddSystem(std::move(s));
    return ref;
}

PhysicsSystem* PhysicsSystem::Current() {
    World* w = World::Current();
    return w ? &Of(*w) : nullptr;
}

// Bullet keeps gravity in each body as well, and the world's setter writes it there. The bodies'
// own mass settings are applied again afterwards so that they have the last word.
void PhysicsSystem::SetGravity(const Vector3& g) {
    gravity_ = g;
    world_->setGravity(ToBt(g));
    for (Rigidbody* b : bodies_) b->ApplyMassProps();
}

// Updates Bullet's box and the query index together; refreshing only one would make contacts and
// queries disagree about where the object is. Objects without a broadphase handle are skipped,
// such as a swept trigger or a kinematic body that has no solids.
void PhysicsSystem::RefreshAabb(btCollisionObject* obj) {
    if (!obj || !obj->getBroadphaseHandle()) return;
    LibraryTime::Scope bullet(LibraryTime::Bullet);
    world_->updateSingleAabb(obj);
    index_->Moved(obj);
}

// Decides at join time whether a collider is swept. The sphere condition is a precondition of the
// sweep code, which casts the shape to btSphereShape without asking again. A trigger on a dynamic
// body does not qualify and goes through Bullet's contacts.
bool PhysicsSystem::Sweeps(const Collider& c) const {
    return c.isTrigger_ && c.body_ && c.body_->isKinematic_ && c.shape_ &&
           c.shape_->getShapeType() == SPHERE_SHAPE_PROXYTYPE;
}

// Takes one of two routes: a swept trigger goes into the index and swept_, anything else into
// Bullet's world and the index. The object must already have its shape and pose, because both
// routes compute its box from them.
void PhysicsSystem::JoinWorld(Collider& c) {
    btCollisionObject& o = *c.object_;
    if (Sweeps(c)) {
        // Moved every step, it would leave and re-enter Bullet's broadphase every step; the
        // queries' index holds it with a box of its own.
        c.sweepFresh_ = true;
        const btDbvtVolume box = OwnBox(o);
        index_->Add(&o, QueryIndex::Kind::Trigger, &c.gameObject(), &box);
        // The flag keeps the trigger from standing in swept_ twice, which would sweep it twice a
        // step.
        if (!c.sweeping_) swept_.push_back(&c);
        c.sweeping_ = true;
        return;
    }
    // The group and mask let everything through, so the decision on who meets whom stays with
    // ShouldPair alone.
    world_->addCollisionObject(&o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    if (c.isTrigger_) index_->Add(&o, QueryIndex::Kind::Trigger, &c.gameObject());
    else index_->Add(&o, QueryIndex::Kind::Fixed);
}

void PhysicsSystem::JoinWorld(Rigidbody& b) {
    world_->addRigidBody(b.body_.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    index_->Add(b.body_.get(), QueryIndex::Kind::Moving);
}

void PhysicsSystem::LeaveWorld(btCollisionObject* o) {
    if (!o) return;
    // Swept triggers have to be dealt with first. They have no broadphase handle, so the check
    // further down would return early and leave them in the index and in swept_.
    if (o->getUserIndex() == kUserCollider) {
        auto* c = static_cast<Collider*>(o->getUserPointer());
        if (c->sweeping_) {
            index_->Remove(o);
            EraseOne(swept_, c);
            c->sweeping_ = false;
            return;
        }
    }
    if (!o->getBroadphaseHandle()) return;
    index_->Remove(o);
    world_->removeCollisionObject(o);
}

// Does nothing for a body that is not in Bullet's world, so callers need not know whether
// UpdateBodyPresence ever let it in.
void PhysicsSystem::LeaveWorld(Rigidbody& b) {
    if (!b.body_->getBroadphaseHandle()) return;
    index_->Remove(b.body_.get());
    world_->removeRigidBody(b.body_.get());
}

// ---------------------------------------------------------------------------------------------
// Registration

void PhysicsSystem::AddCollider(Collider& c) {
    // Registers a collider in three stages: make sure the shape fits the current scale, enter it
    // in colliders_, then attach it to a body or give it an object of its own. Calling it again
    // for a registered collider changes nothing.
    if (c.registered_) return;
    const Vector3 scale = c.transform().lossyScale();
    // The shape is kept between registrations and rebuilt only when it is missing, marked stale or
    // made for another scale. Taking the same pooled object again at the same scale therefore
    // costs no rebuild.
    if (!c.shape_ || c.shapeStale_ || scale != c.shapeScale_) {
        std::string problem;
        c.shape_.reset();  // a mesh shape points into arrays MakeShape refills
        c.shape_ = c.MakeShape(scale, problem);
        c.shapeScale_ = scale;
        // A failed build stays marked stale, so the next registration tries again. The error is
        // logged once and can be logged again only after a build has succeeded in between, because
        // reportedBad_ is cleared there.
        c.shapeStale_ = !c.shape_;
        if (!c.shape_ && !c.reportedBad_ && !problem.empty())
            Debug::LogError(Concat("collider on '", c.gameObject().name(), "': ", problem, "; it is left out of the physics"));
    }
    if (!c.shape_) {
        c.reportedBad_ = true;
        return;
    }
    c.reportedBad_ = false;
    c.system_ = this;
    c.registered_ = true;
    colliders_.push_back(&c);
    // A body that is not registered yet does not count. The collider then starts as a static
    // object, and AddBody moves it over when the body arrives, so the two may be registered in
    // either order.
    Rigidbody* body = c.CanMove() ? c.GetComponentInParent<Rigidbody>() : nullptr;
    if (body && body->registered_) AttachCollider(c, body);
    else AddOwnObject(c);
}

// Leaves the body first, then the world. For a solid on a body the detaching does the real work by
// rebuilding the compound; for a static collider LeaveWorld does. The Bullet object and the shape
// are kept for the next registration.
void PhysicsSystem::RemoveCollider(Collider& c) {
    if (!c.registered_) return;
    if (c.body_) DetachCollider(c);
    LeaveWorld(c.object_.get());
    EraseOne(colliders_, &c);
    c.registered_ = false;
    // Its pairs end now; if it comes back, it enters afresh.
    uint64_t k = c.order_;
    // Without the mark, a collider switched off and on between two steps would look like an
    // unbroken contact and get a stay instead of an exit and an enter. Only a flag is set and
    // nothing is erased, because this can be called from a callback while DeliverEvents is reading
    // pairs_.
    for (Pair& p : pairs_)
        if (p.keyA == k || p.keyB == k) p.broken = true;
}

// Gives a static collider, or a trigger on a body, its place in the physics. The Bullet object is
// created once and reused, but its shape is set each time because AddCollider may have replaced
// it.
void PhysicsSystem::AddOwnObject(Collider& c) {
    if (!c.object_) {
        c.object_ = std::make_unique<btCollisionObject>();
        c.object_->setUserPointer(&c);
        c.object_->setUserIndex(kUserCollider);
    }
    btCollisionObject& o = *c.object_;
    o.setCollisionShape(c.shape_.get());
    // A trigger on a moving body is static to Bullet as well, since it is placed by hand and not
    // simulated. The no-response flag keeps the contact points but stops the solver from pushing
    // anything apart. The activation state matters too: Bullet skips a pair when both sides are
    // asleep, so a trigger on a body is kept awake to be noticed by sleeping statics.
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (c.isTrigger_) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.setCollisionFlags(flags);
    // Static colliders never wake; moved ones get their box refreshed by hand.
    o.forceActivationState(c.body_ ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    // The pose must be set before joining, because the box is computed from it on the way in.
    PlaceOwnObject(c);
    JoinWorld(c);
}

// Copies the transform's pose into Bullet and notes its version, so that SyncTransforms skips this
// collider until it moves again. The box is not touched here: a caller moving an object that is
// already in the world has to refresh it afterwards.
void PhysicsSystem::PlaceOwnObject(Collider& c) {
    const Transform& t = c.transform();
    btTransform wt = MakeBt(ColliderWorldPosition(c), t.rotation());
    c.object_->setWorldTransform(wt);
    c.object_->setInterpolationWorldTransform(wt);
    c.seenPose_ = t.HierarchyPoseVersion();
}

// The no-response flag belongs to a whole Bullet object, so a trigger cannot share the compound
// with solids and gets its own object. A solid only joins the body's list and becomes part of the
// rebuilt compound.
void PhysicsSystem::AttachCollider(Collider& c, Rigidbody* body) {
    c.body_ = body;
    if (c.isTrigger_) {
        body->triggers_.push_back(&c);
        AddOwnObject(c);
    } else {
        body->solids_.push_back(&c);
        body->RebuildCompound();
    }
}

void PhysicsSystem::DetachCollider(Collider& c) {
    Rigidbody* body = c.body_;
    if (!body) return;
    // By membership, not by the trigger flag: the flag may have just changed.
    if (std::find(body->triggers_.begin(), body->triggers_.end(), &c) != body->triggers_.end()) {
        EraseOne(body->triggers_, &c);
        LeaveWorld(c.object_.get());
    }
    // The rebuild must follow the erase, because child numbers are positions in solids_. If B
    // leaves A, B, C, then C moves from child 2 to child 1, and contacts reported with the old
    // numbering would name the wrong collider.
    if (std::find(body->solids_.begin(), body->solids_.end(), &c) != body->solids_.end()) {
        EraseOne(body->solids_, &c);
        c.childIndex_ = -1;
        body->RebuildCompound();
    }
    c.body_ = nullptr;
}

// Takes over the colliders that were registered before the body, then builds the compound and
// enters the world. Colliders that are not registered yet are left alone, as AddCollider finds the
// body for them later.
void PhysicsSystem::AddBody(Rigidbody& b) {
    if (b.registered_) return;
    b.system_ = this;
    // Colliders already in the physics that belong to this body move over to it.
    std::vector<Collider*>& mine = bodyScratch_;
    // bodyScratch_ is shared with RemoveBody to save allocations, so neither may run while the
    // other is still walking it.
    mine.clear();
    b.gameObject().GetComponentsInChildren<Collider>(mine);
    for (Collider* c : mine) {
        if (!c->registered_ || !c->CanMove() || c->body_) continue;
        // With bodies nested in the hierarchy, a collider belongs to the one GetComponentInParent
        // finds for it, so those under another body are passed over here.
        if (c->GetComponentInParent<Rigidbody>() != &b) continue;
        // The collider still stands in the world as a static object. It must go before it is added
        // again, or a solid would exist twice: once alone and once in the compound.
        LeaveWorld(c->object_.get());
        c->body_ = &b;
        (c->isTrigger_ ? b.triggers_ : b.solids_).push_back(c);
    }
    // The triggers are joined only now that body_ is set, since both the activation state and the
    // choice to sweep depend on it.
    for (Collider* c : b.triggers_) AddOwnObject(*c);
    b.RebuildCompound();
    btRigidBody& rb = *b.body_;
    rb.forceActivationState(DISABLE_DEACTIVATION);
    // UpdateBodyPresence reads this flag and would keep the body out of the world if it were still
    // false.
    b.registered_ = true;
    UpdateBodyPresence(b);
    b.ApplyMassProps();
    b.ApplyDamping();
    b.seenPose_ = b.transform().HierarchyPoseVersion();
    bodies_.push_back(&b);
}

void PhysicsSystem::UpdateBodyPresence(Rigidbody& b) {
    // A kinematic body without solid colliders only carries triggers: Bullet need not know it.
    bool want = b.registered_ && (!b.isKinematic_ || !b.solids_.empty());
    // The broadphase handle is the record of being in the world. Only a difference between wanted
    // and actual state leads to a join or leave, so this may be called after any change to the
    // solids or the kinematic flag.
    bool in = b.body_->getBroadphaseHandle() != nullptr;
    if (want && !in) JoinWorld(b);
    else if (!want && in) LeaveWorld(b);
}

// Undoes AddBody and lets the colliders go on without the body. Its own flag is cleared first, so
// that neither AddCollider nor UpdateBodyPresence treats it as present any more.
void PhysicsSystem::RemoveBody(Rigidbody& b) {
    if (!b.registered_) return;
    LeaveWorld(b);
    EraseOne(bodies_, &b);
    b.registered_ = false;
    std::vector<Collider*>& attached = bodyScratch_;
    // A copy is needed because both lists are emptied below, before the colliders are given their
    // new place.
    attached.assign(b.solids_.begin(), b.solids_.end());
    attached.insert(attached.end(), b.triggers_.begin(), b.triggers_.end());
    for (Collider* c : attached) {
        LeaveWorld(c->object_.get());
        // With body_ cleared, AddOwnObject makes a sleeping static object, and Sweeps says no even
        // for a sphere trigger that was swept until now.
        c->body_ = nullptr;
        c->childIndex_ = -1;
    }
    b.solids_.clear();
    b.triggers_.clear();
    b.RebuildCompound();
    // Colliders that stay on (the body alone was switched off) carry on as static ones.
    for (Collider* c : attached)
        if (c->registered_ && c->isActiveAndEnabled()) AddOwnObject(*c);
        else RemoveCollider(*c);
}

void PhysicsSystem::AddWheel(WheelCollider& w) {
    if (std::find(wheels_.begin(), wheels_.end(), &w) == wheels_.end()) wheels_.push_back(&w);
    w.system_ = this;
}

void PhysicsSystem::RemoveWheel(WheelCollider& w) { EraseOne(wheels_, &w); }

// A plain search is enough for the few bodies that have wheels. The answer is 0 for a body without
// an entry, and also for null, which is never entered.
int PhysicsSystem::WheelsOn(const Rigidbody* b) const {
    for (const auto& [body, n] : wheelTally_)
        if (body == b) return n;
    return 0;
}

// Moves one wheel's count from one body to another, with null meaning no body. If A has 4 wheels
// and one goes over to B, A drops to 3 and B is entered with 1. An entry that falls to 0 stays
// until the next StepWheels clears the tally.
void PhysicsSystem::WheelChangedBody(const Rigidbody* was, const Rigidbody* now) {
    auto add = [this](const Rigidbody* b, int d) {
        if (!b) return;
        for (auto& [body, n] : wheelTally_)
            if (body == b) {
                n += d;
                return;
            }
        wheelTally_.emplace_back(b, d);
    };
    add(was, -1);
    add(now, +1);
}

// The whole tally must be ready before the first wheel steps, or early wheels would see fewer
// wheels on their body than late ones.
void PhysicsSystem::StepWheels(float dt) {
    // One tally instead of every wheel walking all the others.
    wheelTally_.clear();
    for (WheelCollider* w : wheels_) WheelChangedBody(nullptr, w->body_);
    // Counts by index and reads the size each time, so the loop survives wheels_ growing while a
    // wheel steps.
    for (size_t i = 0; i < wheels_.size(); ++i) wheels_[i]->StepWheel(dt);
}

// The one place that decides whether two objects may meet, used by Bullet's pair filter and by the
// sweep. Both sides must carry one of the two user indices, because layerOf treats anything that
// is not a body as a collider.
bool PhysicsSystem::ShouldPair(const btCollisionObject* a, const btCollisionObject* b) const {
    Rigidbody* ba = BodyOf(a);
    Rigidbody* bb = BodyOf(b);
    if (!ba && !bb) return false;  // two static things never meet
    if (ba == bb) return false;    // a body never meets itself
    bool trigA = a->getUserIndex() == kUserCollider && static_cast<Collider*>(a->getUserPointer())->isTrigger();
    bool trigB = b->getUserIndex() == kUserCollider && static_cast<Collider*>(b->getUserPointer())->isTrigger();
    // A body without solids has nothing that could touch; its triggers are judged through their
    // own objects.
    if (a->getUserIndex() == kUserBody && ba->solids_.empty()) return false;
    if (b->getUserIndex() == kUserBody && bb->solids_.empty()) return false;
    // Between solids, one side must be dynamic, as two kinematic bodies or a kinematic one and a
    // wall cannot push each other. With a trigger involved, a body on either side is enough, so a
    // kinematic body's trigger does meet static walls.
    if (!trigA && !trigB) {
        bool dynA = ba && !ba->isKinematic_;
        bool dynB = bb && !bb->isKinematic_;
        if (!dynA && !dynB) return false;
    }
    // A body answers with the layer of its own game object, whatever layers its child colliders
    // are on. Queries differ: Accepts tests the layer of each collider.
    auto layerOf = [](const btCollisionObject* o) -> int {
        if (o->getUserIndex() == kUserBody) return static_cast<Rigidbody*>(o->getUserPointer())->gameObject().layer();
        return static_cast<Collider*>(o->getUserPointer())->gameObject().layer();
    };
    return PhysicsLayers::Collide(layerOf(a), layerOf(b));
}

// ---------------------------------------------------------------------------------------------
// The step

void PhysicsSystem::SyncTransforms() {
    // Only poses whose version differs from the one last seen are pushed, so hierarchies at rest
    // cost one comparison each.
    for (Rigidbody* b : bodies_) {
        uint64_t v = b->transform().HierarchyPoseVersion();
        if (v == b->seenPose_) continue;
        b->seenPose_ = v;
        const Transform& t = b->transform();
        Quaternion r = t.rotation();
        // Bullet puts a body's origin at its centre of mass. An unrotated object at (0,1,0) with
        // comLocal_ (0,-0.5,0) is given to Bullet at (0,0.5,0); WriteBackBodies takes the offset
        // off again.
        btTransform wt = MakeBt(t.position() + r * b->comLocal_, r);
        b->body_->setWorldTransform(wt);
        // For a dynamic body both transforms jump together, so a teleport is not taken for motion.
        // A kinematic body keeps the old one, because Bullet derives its velocity from the
        // difference, and that velocity is what carries or pushes others.
        if (!b->isKinematic_) b->body_->setInterpolationWorldTransform(wt);
        RefreshAabb(b->body_.get());
    }
    for (Collider* c : colliders_) {
        // The kept version first: it rules out most colliders without reaching their Bullet object.
        if (c->transform().HierarchyPoseVersion() == c->seenPose_) continue;
        if (!c->object_) continue;
        // A swept trigger has no broadphase handle, so it must be handled before the check below
        // and brings its own box to the index. Its sweptFrom_ is left alone: SweepTriggers still
        // needs the start of the path.
        if (c->sweeping_) {
            PlaceOwnObject(*c);
            const btDbvtVolume box = OwnBox(*c->object_);
            index_->Moved(c->object_.get(), &box);
            continue;
        }
        // This passes over solids that have become part of a body: they may keep an object from
        // earlier, but it is no longer in the world.
        if (!c->object_->getBroadphaseHandle()) continue;
        PlaceOwnObject(*c);
        RefreshAabb(c->object_.get());
    }
}

void PhysicsSystem::WriteBackBodies() {
    for (Rigidbody* b : bodies_) {
        // Kinematic bodies are driven by their transforms, so nothing comes back for them.
        if (b->isKinematic_) continue;
        const btTransform& wt = b->body_->getWorldTransform();
        Quaternion r = FromBt(wt.getRotation());
        Vector3 p = FromBt(wt.getOrigin()) - r * b->comLocal_;
        b->transform().SetPositionAndRotation(p, r);
        // Our own write raised the version. Noting it here keeps the next SyncTransforms from
        // taking it for a script's move and pushing the same pose into Bullet again.
        b->seenPose_ = b->transform().HierarchyPoseVersion();
        // Bullet refreshes its boxes before it moves the bodies, so after the step they still fit
        // the old poses and queries could miss a fast body.
        RefreshAabb(b->body_.get());
        // Its triggers follow at once, so queries after the step see them in place.
        for (Collider* c : b->triggers_)
            if (c->object_ && c->object_->getBroadphaseHandle()) {
                PlaceOwnObject(*c);
                RefreshAabb(c->object_.get());
            }
    }
}

void PhysicsSystem::FixedStep(float dt) {
    // A callback that asked for a step would rebuild the pair lists while DeliverEvents is still
    // reading them, so such a call does nothing.
    if (delivering_) return;
    SyncTransforms();
    // Where the swept triggers went since the last step, against everything as it stood before
    // this one moves it: the same moment Bullet's own contacts are found at.
    SweepTriggers();
    StepWheels(dt);
    {
        LibraryTime::Scope bullet(LibraryTime::Bullet);
        // With zero substeps allowed, Bullet takes a single step of exactly dt and does not gather
        // time or interpolate. Fixed pacing is therefore the caller's task.
        world_->stepSimulation(dt, 0);
    }
    index_->StepDone();
    ++stepCount_;
    WriteBackBodies();
    GatherContacts();
    DeliverEvents();
}

// Finds the collider behind a contact. For a body the child number is the place in solids_: with
// three solids, 2 gives the third, while -1 or 7 falls back to the first. A body without solids
// gives null, so callers must check.
Collider* PhysicsSystem::ColliderOf(const btCollisionObject* obj, int childIndex) const {
    if (obj->getUserIndex() == kUserCollider) return static_cast<Collider*>(obj->getUserPointer());
    if (obj->getUserIndex() == kUserBody) {
        auto* b = static_cast<Rigidbody*>(obj->getUserPointer());
        if (b->solids_.empty()) return nullptr;
        if (childIndex < 0 || size_t(childIndex) >= b->solids_.size()) childIndex = 0;
        return b->solids_[size_t(childIndex)];
    }
    return nullptr;
}

// Leaves in scratch_ one entry for each touching pair, sorted by key. DeliverEvents depends on
// both the order and the absence of duplicates.
void PhysicsSystem::GatherContacts() {
    scratch_.clear();
    int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            Collider* c0 = ColliderOf(o0, pt.m_index0);
            Collider* c1 = ColliderOf(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            bool trigger = c0->isTrigger_ || c1->isTrigger_;
            if (pt.getDistance() > (trigger ? kTouchTrigger : kTouchSolid)) continue;
            Rigidbody* b0 = c0->body_;
            Rigidbody* b1 = c1->body_;
            // The pair filter spoke when the boxes first met, and a body may have turned kinematic
            // or gone since then, so the need for a body, or for a dynamic one between solids, is
            // checked again.
            if (trigger) {
                if (!b0 && !b1) continue;
            } else if (!(b0 && !b0->isKinematic_) && !(b1 && !b1->isKinematic_)) {
                continue;
            }
            // Lower creation order first; normals point towards the receiver.
            bool swap = c0->order_ > c1->order_;
            Collider* a = swap ? c1 : c0;
            Collider* b = swap ? c0 : c1;
            // Bullet's points and normal are tied to its bodies 0 and 1, ours to creation order.
            // If collider 0 has order 7 and collider 1 has order 3, the roles swap: collider 1
            // becomes a, the normal is negated and the two points change places.
            Vector3 nOnB = FromBt(pt.m_normalWorldOnB);  // towards body 0
            Vector3 towardsA = swap ? -nOnB : nOnB;
            Vector3 pointA = FromBt(swap ? pt.getPositionWorldOnB() : pt.getPositionWorldOnA());
            Vector3 pointB = FromBt(swap ? pt.getPositionWorldOnA() : pt.getPositionWorldOnB());
            // Compares only with the latest entry, which catches neighbouring points of one
            // manifold cheaply. A pair that turns up again later gets a second entry, and the
            // merge below joins them.
            if (scratch_.empty() || scratch_.back().keyA != a->order_ || scratch_.back().keyB != b->order_) {
                Pair p = NewPair(*a, *b, trigger);
                if (!trigger) {
                    Vector3 va = a->body_ ? a->body_->GetPointVelocity(pointA) : Vector3(0.f);
                    Vector3 vb = b->body_ ? b->body_->GetPointVelocity(pointB) : Vector3(0.f);
                    // Each side sees the other's velocity relative to its own, so the two are
                    // opposite. They come from the first point that opened the entry.
                    p.fromA.relativeVelocity = vb - va;
                    p.fromB.relativeVelocity = va - vb;
                }
                scratch_.push_back(std::move(p));
            }
            Pair& p = scratch_.back();
            if (!trigger) {
                // The impulse is summed over all touching points, even those that no longer fit
                // into the contact array.
                Vector3 imp = towardsA * pt.getAppliedImpulse();
                p.fromA.impulse += imp;
                p.fromB.impulse -= imp;
                // Both sides' counts grow together, so testing one protects both arrays. Each side
                // is given the point on the other collider and a normal towards itself.
                if (p.fromA.contactCount < Collision::kMaxContacts) {
                    p.fromA.contacts[p.fromA.contactCount++] = {pointB, towardsA, pt.getDistance()};
                    p.fromB.contacts[p.fromB.contactCount++] = {pointA, -towardsA, pt.getDistance()};
                }
            }
        }
    }
    scratch_.insert(scratch_.end(), std::make_move_iterator(sweptPairs_.begin()), std::make_move_iterator(sweptPairs_.end()));
    sweptPairs_.clear();
    // Stable order by key through an index sort, so no scratch buffer is asked of the heap.
    sortOrder_.resize(scratch_.size());
    for (size_t i = 0; i < sortOrder_.size(); ++i) sortOrder_[i] = uint32_t(i);
    // Falling back to the index makes the order of equal keys definite, which std::sort alone does
    // not promise. Swept pairs were appended last, so they follow Bullet's own entry for the same
    // pair.
    std::sort(sortOrder_.begin(), sortOrder_.end(), [this](uint32_t x, uint32_t y) {
        const Pair& px = scratch_[x];
        const Pair& py = scratch_[y];
        if (px.keyA != py.keyA) return px.keyA < py.keyA;
        if (px.keyB != py.keyB) return px.keyB < py.keyB;
        return x < y;
    });
    // Merge pairs seen in several manifolds (a body's children, mesh parts).
    sorted_.clear();
    for (uint32_t idx : sortOrder_) {
        Pair& from = scratch_[idx];
        if (!sorted_.empty() && sorted_.back().keyA == from.keyA && sorted_.back().keyB == from.keyB) {
            Pair& into = sorted_.back();
            // The earliest touch wins: if the cast met a collider at 0.3 of the path and the
            // contact test reports it at 1, the pair counts as met at 0.3.
            into.when = std::min(into.when, from.when);
            into.fromA.impulse += from.fromA.impulse;
            into.fromB.impulse += from.fromB.impulse;
            for (int i = 0; i < from.fromA.contactCount && into.fromA.contactCount < Collision::kMaxContacts; ++i) {
                into.fromA.contacts[into.fromA.contactCount++] = from.fromA.contacts[i];
                into.fromB.contacts[into.fromB.contactCount++] = from.fromB.contacts[i];
            }
            continue;
        }
        sorted_.push_back(std::move(from));
    }
    scratch_.swap(sorted_);
}

// The caller passes the lower creation order as a, because the keys are compared in that order
// everywhere else. The bodies are stored now, so an exit can still name them after a collider has
// been detached.
PhysicsSystem::Pair PhysicsSystem::NewPair(Collider& a, Collider& b, bool trigger) {
    Pair p;
    p.keyA = a.order_;
    p.keyB = b.order_;
    p.a = &a;
    p.b = &b;
    p.bodyA = a.body_;
    p.bodyB = b.body_;
    p.trigger = trigger;
    return p;
}

// Puts the pair in key order and drops a hit on nothing or on the trigger itself. The fraction
// runs from 0 at the start of the path to 1 at its end. Duplicates are allowed, as GatherContacts
// merges them.
void PhysicsSystem::AddSweptPair(Collider& s, Collider* other, float when) {
    if (!other || other == &s) return;
    const bool swap = s.order_ > other->order_;
    Pair p = NewPair(swap ? *other : s, swap ? s : *other, true);
    p.when = when;
    sweptPairs_.push_back(std::move(p));
}

// Finds what each swept trigger touched between its last place and its present one, with other
// objects taken as standing where they are now. Hits are only recorded here and no callback runs,
// so swept_ cannot change during the loop.
void PhysicsSystem::SweepTriggers() {
    sweptPairs_.clear();
    if (swept_.empty()) return;
    // The layers each swept trigger's layer meets, worked out once a step.
    std::array<int, 32> masks{};
    uint32_t known = 0;
    for (Collider* s : swept_) {
        btCollisionObject& own = *s->object_;
        const btVector3 to = own.getWorldTransform().getOrigin();
        // A trigger that has just joined has no path yet. Without this, a pooled bullet taken
        // again would sweep from where it was last used and hit everything in between.
        const btVector3 from = s->sweepFresh_ ? to : ToBt(s->sweptFrom_);
        s->sweepFresh_ = false;
        s->sweptFrom_ = FromBt(to);
        const int layer = s->gameObject().layer();
        // Such a layer has no bit in the mask, and shifting by it would be undefined. The path
        // start has been updated already, so a later valid layer does not cause an overlong sweep.
        if (layer < 0 || layer >= 32) continue;
        if (!(known & (1u << layer))) {
            known |= 1u << layer;
            // One bit for each layer this one meets: if it collides with layers 0 and 3 only, the
            // mask is 9.
            for (int k = 0; k < 32; ++k)
                if (PhysicsLayers::Collide(layer, k)) masks[size_t(layer)] |= 1 << k;
        }
        const btScalar r = static_cast<const btSphereShape*>(s->shape_.get())->getRadius();
        const btVector3 grow(r, r, r);
        // The box encloses the whole path with the radius around it. Going from x = 0 to x = 4
        // with radius 0.5, it spans -0.5 to 4.5.
        btVector3 lo = from, hi = from;
        lo.setMin(to);
        hi.setMax(to);
        index_->ForBox(lo - grow, hi + grow, masks[size_t(layer)], true, [&](btCollisionObject* o) {
            if (o != &own && ShouldPair(&own, o)) SweepAgainst(*s, from, to, *o);
        });
    }
}

// Uses the direct solution where there is one and Bullet otherwise. In a compound, one child that
// is neither box nor sphere sends the whole object to Bullet, before any child has been recorded.
void PhysicsSystem::SweepAgainst(Collider& s, const btVector3& from, const btVector3& to, btCollisionObject& o) {
    const btScalar r = static_cast<const btSphereShape*>(s.shape_.get())->getRadius();
    const btCollisionShape& shape = *o.getCollisionShape();
    const btTransform& pose = o.getWorldTransform();
    btScalar t = 0.f;
    bool solvable = true;
    if (shape.getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
        const auto& compound = static_cast<const btCompoundShape&>(shape);
        const int n = compound.getNumChildShapes();
        for (int i = 0; i < n && solvable; ++i) {
            const int type = compound.getChildShape(i)->getShapeType();
            solvable = type == BOX_SHAPE_PROXYTYPE || type == SPHERE_SHAPE_PROXYTYPE;
        }
        if (!solvable) {
            SweepWithBullet(s, from, to, o);
            return;
        }
        // Each child is tested on its own, so one pass can touch several colliders of a body, each
        // with its own fraction. The child's place is its pose within the body, brought into the
        // world by the body's.
        for (int i = 0; i < n; ++i)
            if (SphereSweepTouches(from, to, r, *compound.getChildShape(i), pose * compound.getChildTransform(i), t,
                                   solvable))
                AddSweptPair(s, ColliderOf(&o, i), float(t));
        return;
    }
    // A plain miss ends here. Only when the shape could not be solved does the slower way decide.
    if (SphereSweepTouches(from, to, r, shape, pose, t, solvable)) AddSweptPair(s, ColliderOf(&o, -1), float(t));
    else if (!solvable) SweepWithBullet(s, from, to, o);
}

// Asks Bullet twice: what the sphere touches at its end position, and what it meets on the way.
// The same collider may be reported by both, and the merge keeps the earlier fraction.
void PhysicsSystem::SweepWithBullet(Collider& s, const btVector3& from, const btVector3& to, btCollisionObject& o) {
    LibraryTime::Scope bullet(LibraryTime::Bullet);
    btCollisionObject& own = *s.object_;
    // What it touches where it stands now, as Bullet's contact test finds it.
    struct Touch final : btCollisionWorld::ContactResultCallback {
        PhysicsSystem* sys;
        Collider* self;
        const btCollisionObject* own;
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                                 const btCollisionObjectWrapper* w1, int, int i1) override {
            if (cp.getDistance() > kTouchTrigger) return 0.f;
            // Bullet may hand over the two objects in either order, so the trigger's side is found
            // by comparing pointers.
            const bool ownIs0 = w0->getCollisionObject() == own;
            const btCollisionObjectWrapper* other = ownIs0 ? w1 : w0;
            // The wrapper's index is the child within a compound and is negative outside one; then
            // the index passed with the point is used.
            const int child = other->m_index >= 0 ? other->m_index : (ownIs0 ? i1 : i0);
            sys->AddSweptPair(*self, sys->ColliderOf(other->getCollisionObject(), child), 1.f);
            return 0.f;
        }
    } touch;
    touch.sys = this;
    touch.self = &s;
    touch.own = &own;
    world_->contactPairTest(&own, &o, touch);
    if (from == to) return;
    // And the first touch on the way there, by Bullet's convex cast.
    struct Cast final : btCollisionWorld::ConvexResultCallback {
        PhysicsSystem* sys;
        Collider* self;
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
            // For a compound, Bullet puts the child number into the triangle index. Without shape
            // info -1 is passed on, and ColliderOf picks the collider or the first solid.
            const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            sys->AddSweptPair(*self, sys->ColliderOf(r.m_hitCollisionObject, child), float(r.m_hitFraction));
            // Returning the unchanged fraction keeps a near hit from shutting out farther ones, so
            // the other children on the path are reported as well.
            return m_closestHitFraction;
        }
    } cast;
    cast.sys = this;
    cast.self = &s;
    btTransform fromT, toT;
    fromT.setIdentity();
    fromT.setOrigin(from);
    toT.setIdentity();
    toT.setOrigin(to);
    btCollisionWorld::objectQuerySingle(static_cast<const btConvexShape*>(s.shape_.get()), fromT, toT, &o,
                                        o.getCollisionShape(), o.getWorldTransform(), cast, 0.f);
}

void PhysicsSystem::DeliverEvents() {
    // Build the event list first: callbacks may switch colliders off or destroy them. Events name
    // their pair by place (begun and going-on pairs in this step's list, ended ones moved aside)
    // instead of carrying a copy; nothing reshapes either list while they are delivered.
    events_.clear();
    ended_.clear();
    // An ended pair is moved out of pairs_, because that list is cleared before delivery starts.
    // The event then names its place in ended_.
    auto end = [this](Pair& p) {
        ended_.push_back(std::move(p));
        events_.push_back({uint32_t(ended_.size() - 1), true, EventKind::Exit, 0.f, uint32_t(events_.size())});
    };
    auto enter = [this](size_t j) {
        events_.push_back({uint32_t(j), false, EventKind::Enter, scratch_[j].when, uint32_t(events_.size())});
    };
    bool later = false;  // an enter part-way through the step
    size_t i = 0, j = 0;
    auto less = [](const Pair& x, const Pair& y) { return x.keyA != y.keyA ? x.keyA < y.keyA : x.keyB < y.keyB; };
    // Walks both sorted lists side by side. With old pairs (1,2) and (1,5) and new pairs (1,5) and
    // (3,4), it gives an exit for (1,2), a stay for (1,5) and an enter for (3,4).
    while (i < pairs_.size() || j < scratch_.size()) {
        if (j == scratch_.size() || (i < pairs_.size() && less(pairs_[i], scratch_[j]))) {
            end(pairs_[i]);
            ++i;
        } else if (i == pairs_.size() || less(scratch_[j], pairs_[i])) {
            later |= scratch_[j].when > 0.f;
            enter(j);
            ++j;
        } else {
            Pair& old = pairs_[i];
            // A pair whose collider was removed, or which changed between solid and trigger, ends
            // in its old form and begins in its new one, so every exit matches the kind of its
            // enter.
            if (old.broken || old.trigger != scratch_[j].trigger) {
                end(old);
                later |= scratch_[j].when > 0.f;
                enter(j);
            } else {
                events_.push_back({uint32_t(j), false, EventKind::Stay, 0.f, uint32_t(events_.size())});
            }
            ++i;
            ++j;
        }
    }
    // What a swept trigger met part-way through the step comes after what was already touching,
    // in the order it was met: a bullet meets the car before the wall behind it.
    if (later)
        std::sort(events_.begin(), events_.end(),
                  [](const Event& x, const Event& y) { return x.when != y.when ? x.when < y.when : x.seq < y.seq; });
    // Enter and stay events were numbered by place in scratch_. After the swap the same places are
    // in pairs_, which is where delivery looks them up and where the next step finds its old
    // pairs.
    pairs_.swap(scratch_);
    scratch_.clear();
    delivering_ = true;
    for (const Event& e : events_) Deliver(e.ended ? ended_[e.index] : pairs_[e.index], e.kind);
    delivering_ = false;
    events_.clear();
    ended_.clear();
}

namespace {

// Only behaviours whose class has the hook: the others' hook does nothing.
template <typename Fn>
void DeliverTo(GameObject* go, Behaviour::PhysicsHook hook, Fn&& fn) {
    // The receiver may have been destroyed or switched off by an earlier callback of this step, so
    // it is asked again for each delivery.
    if (!go || !go->IsAlive() || !go->activeInHierarchy()) return;
    auto life = go->Life();
    // A callback may add or remove components, so the loop goes by index and reads the list
    // afresh. It may also destroy the object itself; the life handle shows that, and go is not
    // touched again afterwards.
    for (size_t i = 0; i < go->components().size(); ++i) {
        if (!life->object) return;
        auto* b = go->components()[i]->As<Behaviour>();
        if (!b || !b->isActiveAndEnabled() || !b->HasPhysicsHook(hook)) continue;
        auto bl = b->Life();
        fn(*b);
        if (!life->object) return;
        (void)bl;
    }
}

}  // namespace

// Tells both sides, the lower creation order first. On each side the collider's own object hears
// it first, then the body's object if that is a different one, so a hit on a child collider also
// reaches the scripts on the body.
void PhysicsSystem::Deliver(Pair& p, EventKind kind) {
    for (int side = 0; side < 2; ++side) {
        Collider* self = (side == 0 ? p.a : p.b).get();
        Collider* other = (side == 0 ? p.b : p.a).get();
        // The pointers are read again for the second side, since the first side's callbacks may
        // have destroyed it.
        if (!self || !other) return;  // a destroyed side ends the pair silently
        Rigidbody* selfBody = (side == 0 ? p.bodyA : p.bodyB).get();
        Rigidbody* otherBody = (side == 0 ? p.bodyB : p.bodyA).get();
        GameObject* receivers[2] = {&self->gameObject(), nullptr};
        if (selfBody && &selfBody->gameObject() != receivers[0]) receivers[1] = &selfBody->gameObject();
        if (p.trigger) {
            const Behaviour::PhysicsHook hook = kind == EventKind::Enter  ? Behaviour::kTriggerEnterHook
                                                : kind == EventKind::Stay ? Behaviour::kTriggerStayHook
                                                                          : Behaviour::kTriggerExitHook;
            Ref<Collider> keep = other;
            for (GameObject* go : receivers)
                DeliverTo(go, hook, [&](Behaviour& b) {
                    // One behaviour may destroy the other collider before the next one is called,
                    // so this is checked before each call and not once a side.
                    if (!keep) return;
                    if (kind == EventKind::Enter) b.OnTriggerEnter(*other);
                    else if (kind == EventKind::Stay) b.OnTriggerStay(*other);
                    else b.OnTriggerExit(*other);
                });
        } else {
            // A copy, so what a callback does to it does not reach the stored pair.
            Collision c = side == 0 ? p.fromA : p.fromB;
            c.collider = other;
            c.rigidbody = otherBody;
            // The object named is the body's if there is one: hitting a collider on a child of a
            // car reports the car, while c.collider still tells the exact part.
            c.gameObject = otherBody ? &otherBody->gameObject() : &other->gameObject();
            c.transform = &c.gameObject->transform();
            // An ended pair still carries the points of the last step in which it touched, and
            // they no longer hold.
            if (kind == EventKind::Exit) c.contactCount = 0;
            const Behaviour::PhysicsHook hook = kind == EventKind::Enter  ? Behaviour::kCollisionEnterHook
                                                : kind == EventKind::Stay ? Behaviour::kCollisionStayHook
                                                                          : Behaviour::kCollisionExitHook;
            Ref<Collider> keep = other;
            for (GameObject* go : receivers)
                DeliverTo(go, hook, [&](Behaviour& b) {
                    if (!keep) return;
                    if (kind == EventKind::Enter) b.OnCollisionEnter(c);
                    else if (kind == EventKind::Stay) b.OnCollisionStay(c);
                    else b.OnCollisionExit(c);
                });
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Queries

namespace {

// The rules for a single collider, shared by rays and sphere queries. A collider that has been
// removed is refused even if its Bullet object is still at hand.
bool Accepts(const Collider& c, int layerMask, const QueryIgnore& ignore, QueryTriggerInteraction triggers) {
    if (!c.isRegistered()) return false;
    if (triggers == QueryTriggerInteraction::Ignore && c.isTrigger()) return false;
    if (ignore.collider == &c) return false;
    // The null test is needed because a static collider has a null body too and would otherwise
    // match an empty ignore.
    if (ignore.body && c.attachedRigidbody() == ignore.body) return false;
    int layer = c.gameObject().layer();
    // The mask is shifted as unsigned so that kEverything, which is -1, behaves as 32 set bits.
    // With mask 9, layer 3 passes and layer 2 does not.
    return layer >= 0 && layer < 32 && ((uint32_t(layerMask) >> layer) & 1u);
}

// The ray's ends as Bullet vectors, origin + dir * len as ever, made in registers: built from
// separate float stores and then copied whole, they stalled every ray on the store buffer.
void RayEnds(const Vector3& origin, const Vector3& dir, float len, btVector3& from, btVector3& to) {
#if defined(__SSE2__)
    // The fourth lane is zero in both inputs, so it stays zero in both ends.
    const __m128 o = _mm_setr_ps(origin.x, origin.y, origin.z, 0.f);
    const __m128 d = _mm_setr_ps(dir.x, dir.y, dir.z, 0.f);
    _mm_store_ps(from.m_floats, o);
    _mm_store_ps(to.m_floats, _mm_add_ps(o, _mm_mul_ps(d, _mm_set1_ps(len))));
#else
    from = ToBt(origin);
    to = ToBt(origin + dir * len);
#endif
}

// A body is only worth the narrow phase when one of its solid colliders could be reported.
bool BodyAccepts(const Rigidbody& b, int layerMask, const QueryIgnore& ignore, QueryTriggerInteraction triggers) {
    // This settles the ignored body at once. Otherwise a single acceptable solid is enough, and
    // the hit itself is checked again, because a ray may strike a different child of the same
    // body.
    if (&b == ignore.body) return false;
    for (const Collider* c : b.solidColliders())
        if (Accepts(*c, layerMask, ignore, triggers)) return true;
    return false;
}

// Whether a query could report anything of this Bullet object. Asked of the object itself, not
// through its broadphase proxy, which would be one more load on every candidate.
bool Wants(const btCollisionObject& o, int layerMask, const QueryIgnore& ignore, QueryTriggerInteraction triggers) {
    if (o.getUserIndex() == kUserCollider)
        return Accepts(*static_cast<const Collider*>(o.getUserPointer()), layerMask, ignore, triggers);
    if (o.getUserIndex() == kUserBody)
        return BodyAccepts(*static_cast<const Rigidbody*>(o.getUserPointer()), layerMask, ignore, triggers);
    return false;
}

}  // namespace

bool PhysicsSystem::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                            RaycastHit* hit, QueryIgnore ignore, QueryTriggerInteraction triggers) {
    Vector3 dir = Vec3::Normalized(direction);
    // The negated comparison also refuses a NaN distance, and the sum is not finite if any
    // coordinate is NaN or infinite, so one test covers all three.
    if (dir == Vector3(0.f) || !(maxDistance > 0.f) || !std::isfinite(origin.x + origin.y + origin.z)) return false;
    // The default distance of 1e30 is cut to 100000, as float arithmetic over such a length would
    // lose the hit position.
    float len = std::min(maxDistance, 1e5f);
    struct Callback final : btCollisionWorld::ClosestRayResultCallback {
        const PhysicsSystem* sys;
        int mask;
        QueryIgnore ignore;
        QueryTriggerInteraction triggers;
        Collider* found = nullptr;
        Callback(const btVector3& a, const btVector3& b) : ClosestRayResultCallback(a, b) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return Wants(*static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, ignore, triggers);
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            Collider* c = sys->ColliderOfPublic(r.m_collisionObject, child);
            // Wants let the object in because of one of its solids, but the ray may have struck
            // another that is masked out. Leaving the closest fraction as it was lets the search
            // go on behind it.
            if (!c || !Accepts(*c, mask, ignore, triggers)) return m_closestHitFraction;
            found = c;
            return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
        }
    };
    btVector3 from, to;
    RayEnds(origin, dir, len, from, to);
    Callback cb(from, to);
    cb.sys = this;
    cb.mask = layerMask;
    cb.ignore = ignore;
    cb.triggers = triggers;
    {
        LibraryTime::Scope bullet(LibraryTime::Bullet);
        const QueryIndex::Ray ray(from, to);
        btTransform fromT, toT;
        fromT.setIdentity();
        fromT.setOrigin(from);
        toT.setIdentity();
        toT.setOrigin(to);
        auto visit = [&](btCollisionObject* o) {
            // Returning false ends the walk over the candidates.
            if (cb.m_closestHitFraction == btScalar(0.f)) return false;  // nothing can be nearer
            if (Wants(*o, layerMask, ignore, triggers)) RayTestExact(fromT, toT, o, cb);
            return true;
        };
        if (walkBroadphase_) {
            // The same visit on the candidates of Bullet's broadphase walk.
            struct Walk final : btBroadphaseRayCallback {
                decltype(visit)& v;
                Walk(const QueryIndex::Ray& r, decltype(visit)& f) : v(f) {
                    // Bullet's broadphase walk reads these three fields from the callback and not
                    // from the ray's ends, so they must be filled in before rayTest.
                    m_rayDirectionInverse = r.inverse;
                    for (int i = 0; i < 3; ++i) m_signs[i] = r.signs[i];
                    m_lambda_max = r.length;
                }
                bool process(const btBroadphaseProxy* proxy) override {
                    return v(static_cast<btCollisionObject*>(proxy->m_clientObject));
                }
            } walk(ray, visit);
            broadphase_->rayTest(from, to, walk);
        } else {
            index_->ForRay(ray, layerMask, triggers == QueryTriggerInteraction::Collide, visit);
        }
    }
    if (!cb.hasHit() || !cb.found) return false;
    if (hit) {
        hit->point = FromBt(cb.m_hitPointWorld);
        hit->normal = Vec3::Normalized(FromBt(cb.m_hitNormalWorld));
        // The fraction refers to the shortened length, and the direction is of unit length, so
        // this is in world units: 0.25 of a ray of 200 is 50. On a miss, hit is left untouched.
        hit->distance = cb.m_closestHitFraction * len;
        hit->collider = cb.found;
    }
    return true;
}

void PhysicsSystem::OverlapSphere(const Vector3& center, float radius, int layerMask, std::vector<Collider*>& out,
                                  QueryIgnore ignore, QueryTriggerInteraction triggers) {
    // Cleared before the input is checked, so a bad radius or centre gives an empty result and not
    // the last one. The vector keeps its capacity.
    out.clear();
    if (!(radius > 0.f) || !std::isfinite(center.x + center.y + center.z + radius)) return;
    // The probe lives on the stack and never joins the world, so it leaves no pair behind and no
    // other query can find it.
    btSphereShape sphere(radius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(MakeBt(center, kQuatIdentity));
    struct Callback final : btCollisionWorld::ContactResultCallback {
        const PhysicsSystem* sys;
        const btCollisionObject* probe;
        int mask;
        QueryIgnore ignore;
        QueryTriggerInteraction triggers;
        std::vector<Collider*>* out;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return Wants(*static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, ignore, triggers);
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                                 const btCollisionObjectWrapper* w1, int, int i1) override {
            if (cp.getDistance() > 0.f) return 0.f;
            bool probeIs0 = w0->getCollisionObject() == probe;
            const btCollisionObjectWrapper* other = probeIs0 ? w1 : w0;
            int child = other->m_index >= 0 ? other->m_index : (probeIs0 ? i1 : i0);
            Collider* c = sys->ColliderOfPublic(other->getCollisionObject(), child);
            if (!c || !Accepts(*c, mask, ignore, triggers)) return 0.f;
            // One collider can give several contact points, and the caller wants it once. The
            // search is linear, which suits short result lists.
            if (std::find(out->begin(), out->end(), c) == out->end()) out->push_back(c);
            return 0.f;
        }
    };
    Callback cb;
    cb.sys = this;
    cb.probe = &probe;
    cb.mask = layerMask;
    cb.ignore = ignore;
    cb.triggers = triggers;
    cb.out = &out;
    {
        LibraryTime::Scope bullet(LibraryTime::Bullet);
        if (walkBroadphase_) {
            world_->contactTest(&probe, cb);
        } else {
            btVector3 lo, hi;
            sphere.getAabb(probe.getWorldTransform(), lo, hi);
            // Bullet's pair test does not ask needsCollision, unlike the broadphase walk above, so
            // Wants has to be called here.
            index_->ForBox(lo, hi, layerMask, triggers == QueryTriggerInteraction::Collide, [&](btCollisionObject* o) {
                if (Wants(*o, layerMask, ignore, triggers)) world_->contactPairTest(&probe, o, cb);
            });
        }
    }
    // Candidates arrive in the order of the tree that was walked. Sorting by creation order makes
    // the result the same for both routes and repeatable from run to run.
    std::sort(out.begin(), out.end(), [](const Collider* x, const Collider* y) { return x->order() < y->order(); });
}

}  // namespace td
