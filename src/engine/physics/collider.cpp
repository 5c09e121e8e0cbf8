/*
 * Turns collider settings into Bullet shapes and keeps each collider's place in the physics system
 * in step with them. A setter stores its value and calls Rebuild, which marks the shape stale and
 * takes the collider out of the PhysicsSystem and back in. Each MakeShape checks its settings
 * against the world scale and returns either a shape or null, with a problem text when the
 * settings are bad. The mesh shape borrows its collider's arrays, so it has to be destroyed before
 * them.
 */
#include "engine/physics/collider.h"

#include <btBulletDynamicsCommon.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/bullet_convert.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"

namespace td {

namespace {
// NaN fails the comparisons, and an infinite component makes the sum infinite.
bool Positive(const Vector3& v) { return v.x > 0.f && v.y > 0.f && v.z > 0.f && std::isfinite(v.x + v.y + v.z); }
Vector3 Abs(const Vector3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
}  // namespace

Collider::Collider() { order_ = uint64_t(GetInstanceID()); }

// Takes out a collider destroyed while still registered, before its shape and collision object go
// with the members.
Collider::~Collider() {
    if (registered_ && system_) system_->RemoveCollider(*this);
}

void Collider::ReleaseShape() { shape_.reset(); }

void Collider::OnEnable() { PhysicsSystem::Of(gameObject().world()).AddCollider(*this); }

// A collider that never got in, for example because of a bad shape, has nothing to remove.
void Collider::OnDisable() {
    if (registered_ && system_) system_->RemoveCollider(*this);
}

// Both flags are set before the collider is added again, so the system sees them. On a disabled
// collider nothing else happens.
void Collider::Rebuild() {
    reportedBad_ = false;
    shapeStale_ = true;
    if (registered_ && system_) {
        // Held locally so that adding does not depend on what removal leaves in system_.
        PhysicsSystem* s = system_;
        s->RemoveCollider(*this);
        s->AddCollider(*this);
    } else if (isActiveAndEnabled()) {
        // Was left out (bad or missing settings): try again with the new ones.
        PhysicsSystem::Of(gameObject().world()).AddCollider(*this);
    }
}

void Collider::SetTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    Rebuild();
}

void Collider::SetCenter(const Vector3& c) {
    center_ = c;
    Rebuild();
}

Bounds Collider::bounds() const {
    Bounds b;
    if (!shape_) {
        b.center = transform().position();
        return b;
    }
    btTransform t;
    // Picks the placement in order: the collider's own object if it is in a Bullet world, then the
    // body's transform times the child's, and last the game object's transform. In that last case
    // a center of x = 1 at scale 2 on an object at x = 5 lands at 7.
    if (object_ && object_->getBroadphaseHandle()) t = object_->getWorldTransform();
    else if (body_ && childIndex_ >= 0 && body_->body_)
        t = body_->body_->getWorldTransform() * body_->compound_->getChildTransform(childIndex_);
    else {
        Vector3 s = transform().lossyScale();
        t = MakeBt(transform().position() + transform().rotation() * (center_ * s), transform().rotation());
    }
    btVector3 lo, hi;
    shape_->getAabb(t, lo, hi);
    // Extents are half sizes: corners at 1 and 4 give center 2.5 and extent 1.5.
    b.center = FromBt((lo + hi) * 0.5f);
    b.extents = FromBt((hi - lo) * 0.5f);
    return b;
}

// ---------------------------------------------------------------------------------------------

void BoxCollider::SetSize(const Vector3& s) {
    size_ = s;
    Rebuild();
}

std::unique_ptr<btCollisionShape> BoxCollider::MakeShape(const Vector3& scale, std::string& problem) {
    Vector3 half = Abs(size_ * scale) * 0.5f;
    // The raw size is checked too because Abs would hide a negative one; the scaled half catches a
    // zero scale.
    if (!Positive(size_) || !Positive(half)) {
        problem = Concat("size must be positive on every axis (got ", size_.x, ", ", size_.y, ", ", size_.z, ")");
        return nullptr;
    }
    // With a smallest half extent of 0.02 the margin becomes 0.01; from 0.08 up it stays at 0.04.
    auto box = std::make_unique<btBoxShape>(ToBt(half));
    // A margin larger than the box would swell thin boxes.
    box->setMargin(std::min(0.04f, std::min({half.x, half.y, half.z}) * 0.5f));
    return box;
}

void SphereCollider::SetRadius(float r) {
    radius_ = r;
    Rebuild();
}

std::unique_ptr<btCollisionShape> SphereCollider::MakeShape(const Vector3& scale, std::string& problem) {
    Vector3 s = Abs(scale);
    // A sphere cannot be stretched, so the largest axis wins: radius 0.5 at scale (1, 3, 2) gives
    // 1.5.
    float r = radius_ * std::max({s.x, s.y, s.z});
    if (!(radius_ > 0.f) || !(r > 0.f) || !std::isfinite(r)) {
        problem = Concat("radius must be positive (got ", radius_, ")");
        return nullptr;
    }
    return std::make_unique<btSphereShape>(r);
}

void CapsuleCollider::SetRadius(float r) {
    radius_ = r;
    Rebuild();
}
void CapsuleCollider::SetHeight(float h) {
    height_ = h;
    Rebuild();
}
void CapsuleCollider::SetDirection(int axis) {
    // MakeShape uses the axis as an index into the scale, so it must stay within 0 to 2.
    direction_ = Mathf::Clamp(axis, 0, 2);
    Rebuild();
}

std::unique_ptr<btCollisionShape> CapsuleCollider::MakeShape(const Vector3& scale, std::string& problem) {
    Vector3 s = Abs(scale);
    int a = direction_;
    float along = s[a];
    // The radius follows the larger of the two cross axes and the height its own. Along y, radius
    // 0.5 and height 2 at scale (2, 3, 1) give r = 1 and h = 6, so cyl below is 4, as Bullet's
    // capsule height leaves out the caps.
    float across = std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
    float r = radius_ * across;
    float h = height_ * along;
    if (!(radius_ > 0.f) || !(height_ > 0.f) || !(r > 0.f) || !std::isfinite(r + h)) {
        problem = Concat("radius and height must be positive (got radius ", radius_, ", height ", height_, ")");
        return nullptr;
    }
    float cyl = std::max(h - 2.f * r, 0.f);  // a capsule shorter than its caps is a sphere
    if (a == 0) return std::make_unique<btCapsuleShapeX>(r, cyl);
    if (a == 2) return std::make_unique<btCapsuleShapeZ>(r, cyl);
    return std::make_unique<btCapsuleShape>(r, cyl);
}

// ---------------------------------------------------------------------------------------------

MeshCollider::MeshCollider() = default;

// The base destructor would be too late for this, since it runs after this class's arrays are
// gone.
MeshCollider::~MeshCollider() {
    // The shape points into our arrays: it goes first.
    if (isRegistered()) OnDisable();
    ReleaseShape();
    meshData_.reset();
}

void MeshCollider::SetMesh(std::vector<Vector3> vertices, std::vector<int> indices) {
    vertices_ = std::move(vertices);
    indices_ = std::move(indices);
    Rebuild();
}

std::unique_ptr<btCollisionShape> MeshCollider::MakeShape(const Vector3& scale, std::string& problem) {
    if (indices_.empty()) return nullptr;  // no mesh yet: wait quietly for SetMesh
    if (indices_.size() < 3 || indices_.size() % 3 != 0) {
        problem = Concat("needs whole triangles (", indices_.size(), " indices)");
        return nullptr;
    }
    // Bullet does not check indices when it reads the triangles.
    for (int i : indices_)
        if (i < 0 || size_t(i) >= vertices_.size()) {
            problem = Concat("index ", i, " is outside the ", vertices_.size(), " vertices");
            return nullptr;
        }
    // The product is zero if any axis is, which would flatten the mesh. Negative scales pass and
    // mirror it.
    if (!(std::fabs(scale.x * scale.y * scale.z) > 0.f)) {
        problem = "scale must not be zero";
        return nullptr;
    }
    // The scale goes into a separate copy, so vertices_ stays unscaled and a later scale starts
    // from the original values.
    scaled_.resize(vertices_.size() * 3);
    for (size_t i = 0; i < vertices_.size(); ++i) {
        Vector3 v = vertices_[i] * scale;
        scaled_[i * 3] = v.x;
        scaled_[i * 3 + 1] = v.y;
        scaled_[i * 3 + 2] = v.z;
    }
    // Bullet keeps pointers to indices_ and scaled_ rather than copies, so neither may be resized
    // while a shape uses them. The strides are in bytes.
    meshData_ = std::make_unique<btTriangleIndexVertexArray>(int(indices_.size() / 3), indices_.data(),
                                                             int(3 * sizeof(int)), int(vertices_.size()),
                                                             scaled_.data(), int(3 * sizeof(float)));
    return std::make_unique<btBvhTriangleMeshShape>(meshData_.get(), true);
}

}  // namespace td
