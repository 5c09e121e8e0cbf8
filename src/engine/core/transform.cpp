/*
 * Holds each transform's local pose and derives world values from the parent chain on demand.
 * World reads such as position and lossyScale go through Kept, which stores the answer and marks
 * the chain up to the root. Changes to a local value or the parent end in Touch, which raises the
 * pose version and clears stored answers down the marked branches. World setters convert into the
 * parent's space and use the local setters, so new code that writes a local field directly must
 * call Touch itself.
 */
#include "engine/core/transform.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

#include <algorithm>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>

namespace td {

const std::string& Component::tag() const { return gameObject_->tag(); }
bool Component::CompareTag(std::string_view t) const { return gameObject_->CompareTag(t); }

void Transform::SetLocalPosition(const Vector3& p) {
    localPosition_ = p;
    Touch();
}
void Transform::SetLocalRotation(const Quaternion& q) {
    localRotation_ = glm::normalize(q);
    Touch();
}
void Transform::SetLocalScale(const Vector3& s) {
    localScale_ = s;
    Touch();
}

// Reading C in a chain A, B, C marks all three, so moving A clears all three; a sibling of B that
// was never read is unmarked and skipped.
void Transform::ForgetWorldPose() {
    // Whatever is not marked holds nothing below, so the walk stops there.
    cached_ = 0;
    cachedBelow_ = false;
    for (Transform* c : children_)
        if (c->cachedBelow_) c->ForgetWorldPose();
}

template <typename V, typename Compute>
const V& Transform::Kept(uint8_t what, V& slot, Compute&& compute) const {
    if (!(cached_ & what)) {
        slot = compute();
        NoteCached(what);
    }
    return slot;
}

Matrix4x4 Transform::localToWorldMatrix() const {
    return Kept(kHasMatrix, worldMatrix_, [this] {
        // Scale applies first, then rotation, then translation: with position (1,0,0), no rotation
        // and scale 2, the point (1,0,0) goes to (3,0,0).
        Matrix4x4 local = glm::translate(Matrix4x4(1.f), localPosition_) * glm::mat4_cast(localRotation_) *
                          glm::scale(Matrix4x4(1.f), localScale_);
        return parent_ ? parent_->localToWorldMatrix() * local : local;
    });
}

Matrix4x4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

// Needs a parent: position() answers for a root before coming here, as rotation() does for
// ComputeRotation.
Vector3 Transform::ComputePosition() const {
    return Kept(kHasPosition, worldPosition_, [this] { return parent_->PointToWorld(localPosition_); });
}

Quaternion Transform::ComputeRotation() const {
    return Kept(kHasRotation, worldRotation_, [this] { return parent_->rotation() * localRotation_; });
}

const Quaternion& Transform::InverseRotation() const {
    return Kept(kHasInverse, inverseRotation_, [this] { return glm::inverse(rotation()); });
}

const Quaternion& Transform::InverseLocalRotation() const {
    return Kept(kHasInverseLocal, inverseLocalRotation_, [this] { return glm::inverse(localRotation_); });
}

// Multiplies component by component and ignores rotation: under a parent scaled (2,1,1), a child
// turned 90 degrees about z still reports x as 2, though its x axis lies along the parent's y.
Vector3 Transform::lossyScale() const {
    if (!parent_) return localScale_;
    return Kept(kHasScale, worldScale_, [this] { return parent_->lossyScale() * localScale_; });
}

void Transform::SetPosition(const Vector3& p) { SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p); }

void Transform::SetRotation(const Quaternion& q) {
    SetLocalRotation(parent_ ? parent_->InverseRotation() * q : q);
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    SetPosition(p);
    SetRotation(q);
}

Vector3 Transform::TransformPoint(const Vector3& p) const {
    // The same point is often asked again: twice between two moves (a drawn wheel's mount: once
    // to place its mesh, once to step it), or once a step under a moving parent. Bit-equal inputs
    // give the kept answer, or at least the kept first step.
    const bool same = std::memcmp(&p, &pointIn_, sizeof p) == 0;
    if (same && (cached_ & kHasPoint)) return pointOut_;
    // The parent moved but this transform did not: its own step of the walk is still good.
    if (!same || !(local_ & kLocalPoint)) {
        localPointOut_ = PointToParent(p);
        pointIn_ = p;
        local_ |= kLocalPoint;
    }
    pointOut_ = parent_ ? parent_->PointToWorld(localPointOut_) : localPointOut_;
    NoteCached(kHasPoint);
    return pointOut_;
}

// Compares exactly. A rotation with w = -1 turns nothing either but fails the test, which costs
// just the shortcut.
bool Transform::IsIdentity() const {
    return localPosition_ == kVec3Zero && localRotation_.w == 1.f && localRotation_.x == 0.f &&
           localRotation_.y == 0.f && localRotation_.z == 0.f && localScale_ == kVec3One;
}

Vector3 Transform::PointToWorld(const Vector3& p) const {
    const Vector3 local = PointToParent(p);
    return parent_ ? parent_->PointToWorld(local) : local;
}

// Undoes the ancestors first, from the root down, then this transform's translation, rotation and
// scale. With position (1,0,0), no rotation and scale 2, x = 3 becomes 2, then 1. An axis scaled
// to zero gives 0.
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    Vector3 inParent = parent_ ? parent_->InverseTransformPoint(p) : p;
    if (PassesUnchanged(inParent)) return inParent;
    Vector3 v = InverseLocalRotation() * (inParent - localPosition_);
    auto safeDiv = [](float a, float b) { return b != 0.f ? a / b : 0.f; };
    return {safeDiv(v.x, localScale_.x), safeDiv(v.y, localScale_.y), safeDiv(v.z, localScale_.z)};
}

Vector3 Transform::TransformVector(const Vector3& v) const {
    Vector3 local = localRotation_ * (localScale_ * v);
    return parent_ ? parent_->TransformVector(local) : local;
}

void Transform::Rotate(const Vector3& e, Space relativeTo) {
    Quaternion q = Quat::Euler(e);
    // A turn multiplied on the right is about the transform's own axes, on the left about the
    // world's.
    if (relativeTo == Space::Self) SetLocalRotation(localRotation_ * q);
    else SetRotation(q * rotation());
}

void Transform::Rotate(const Vector3& axis, float degrees, Space relativeTo) {
    Quaternion q = Quat::AngleAxis(degrees, axis);
    if (relativeTo == Space::Self) SetLocalRotation(localRotation_ * q);
    else SetRotation(q * rotation());
}

void Transform::Translate(const Vector3& d, Space relativeTo) {
    SetPosition(position() + (relativeTo == Space::Self ? TransformDirection(d) : d));
}

void Transform::LookAt(const Vector3& p, const Vector3& up) {
    Vector3 dir = p - position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation stays.
    if (Vec3::SqrMagnitude(dir) > 1e-12f) SetRotation(Quat::LookRotation(dir, up));
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= int(children_.size())) return nullptr;
    return children_[size_t(index)];
}

// An empty path gives this transform. At each level the first child with the name wins and the
// search never backs up: with two children called a, the path a/b looks in just the first.
Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : at->children_)
            if (c->gameObject().name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(at);
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

// The walk starts at this transform, so it answers true for itself; SetParent counts on that to
// refuse a loop.
bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    if (!parent_) {
        const auto& roots = gameObject().world().roots();
        auto it = std::find(roots.begin(), roots.end(), &gameObject());
        return it == roots.end() ? 0 : int(it - roots.begin());
    }
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return int(it - parent_->children_.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& list = parent_->children_;
    list.erase(std::find(list.begin(), list.end(), this));
    // Clamped after the removal, so index counts places among the other siblings: of three
    // children, moving the first to 2 leaves two and inserts at the end.
    index = std::clamp(index, 0, int(list.size()));
    list.insert(list.begin() + index, this);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

uint64_t Transform::SumPoseVersions() const {
    return Kept(kHasVersion, hierarchyVersion_, [this] { return poseVersion_ + parent_->HierarchyPoseVersion(); });
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    if (newParent && newParent->IsChildOf(*this)) {
        Debug::LogError(Concat("SetParent: ", gameObject().name(), " cannot become a child of its own descendant"));
        return;
    }
    Vector3 wp{}, ws{};
    Quaternion wr{};
    // Read before relinking, while the walk still goes through the old parent.
    if (worldPositionStays) {
        wp = position();
        wr = rotation();
        ws = lossyScale();
    }
    Transform* old = parent_;
    if (old) old->children_.erase(std::find(old->children_.begin(), old->children_.end(), this));
    parent_ = newParent;
    if (newParent) newParent->children_.push_back(this);
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        Vector3 ps = newParent ? newParent->lossyScale() : kVec3One;
        auto safeDiv = [](float a, float b) { return b != 0.f ? a / b : 0.f; };
        localScale_ = {safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)};
    }
    // Needed in both cases: localScale_ was written directly, or nothing has been touched yet. It
    // drops answers from the old chain and unmarks this branch, so the next read marks the new
    // ancestors.
    Touch();
    gameObject().world().OnParentChanged(gameObject(), old);
}

}  // namespace td
