// Position, rotation and scale, local to the parent, and the hierarchy itself.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace td {

enum class Space { World, Self };

class Transform final : public Component {
public:
    Vector3 localPosition() const { return localPosition_; }
    Quaternion localRotation() const { return localRotation_; }
    Vector3 localScale() const { return localScale_; }
    void SetLocalPosition(const Vector3& p);
    void SetLocalRotation(const Quaternion& q);
    void SetLocalScale(const Vector3& s);
    Vector3 localEulerAngles() const { return Quat::EulerAngles(localRotation_); }
    void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Quat::Euler(e)); }

    Vector3 position() const {
        if (!parent_) return localPosition_;
        if (cached_ & kHasPosition) return worldPosition_;
        return ComputePosition();
    }
    Quaternion rotation() const {
        if (!parent_) return localRotation_;
        if (cached_ & kHasRotation) return worldRotation_;
        return ComputeRotation();
    }
    void SetPosition(const Vector3& p);
    void SetRotation(const Quaternion& q);
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
    Vector3 eulerAngles() const { return Quat::EulerAngles(rotation()); }
    void SetEulerAngles(const Vector3& e) { SetRotation(Quat::Euler(e)); }
    Vector3 lossyScale() const;

    Vector3 forward() const { return rotation() * kVec3Forward; }
    Vector3 right() const { return rotation() * kVec3Right; }
    Vector3 up() const { return rotation() * kVec3Up; }

    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(const Vector3& d) const { return InverseRotation() * d; }
    Vector3 TransformVector(const Vector3& v) const;

    void Rotate(const Vector3& eulerDegrees, Space relativeTo = Space::Self);
    void Rotate(const Vector3& axis, float degrees, Space relativeTo = Space::Self);
    void Translate(const Vector3& delta, Space relativeTo = Space::Self);
    void LookAt(const Vector3& worldPoint, const Vector3& worldUp = kVec3Up);

    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const;

    Transform* parent() const { return parent_; }
    // worldPositionStays keeps the world pose; otherwise the local values are kept.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return int(children_.size()); }
    // Room for `n` children, so parenting that many later allocates nothing (a pooled object
    // placed under a marker mid-match).
    void ReserveChildren(size_t n) { children_.reserve(n); }
    Transform* GetChild(int index) const;
    // Direct child by name, or a path "a/b/c".
    Transform* Find(std::string_view path) const;
    Transform& root();
    bool IsChildOf(const Transform& other) const;
    int GetSiblingIndex() const;
    void SetAsLastSibling();
    void SetAsFirstSibling();
    void SetSiblingIndex(int index);
    const std::vector<Transform*>& children() const { return children_; }

    // Bumped on every pose write to this transform (not its parents). Physics compares it to
    // know a script moved a body.
    uint64_t poseVersion() const { return poseVersion_; }
    // Sum over this transform and its ancestors, so a moved parent shows too. Kept like the world
    // pose: physics asks it of every collider each step, and most never move.
    uint64_t HierarchyPoseVersion() const {
        if (!parent_) return poseVersion_;
        if (cached_ & kHasVersion) return hierarchyVersion_;
        return SumPoseVersions();
    }

private:
    friend class GameObject;
    friend class World;
    void Touch() {
        ++poseVersion_;
        local_ = 0;
        if (cachedBelow_) ForgetWorldPose();
    }

    // World values are kept once read, computed exactly as without the cache, and forgotten for
    // this transform and everything under it when a local value or the parent changes.
    enum : uint8_t {
        kHasPosition = 1,
        kHasRotation = 2,
        kHasMatrix = 4,
        kHasScale = 8,
        kHasVersion = 16,
        kHasPoint = 32,           // the last TransformPoint asked and its answer
        kHasInverse = 64,         // inverse of the world rotation
        kHasInverseLocal = 128,   // inverse of the local rotation
    };
    void ForgetWorldPose();
    uint64_t SumPoseVersions() const;
    Vector3 ComputePosition() const;
    Quaternion ComputeRotation() const;
    // TransformPoint's walk up the parent chain, without the kept last answer.
    Vector3 PointToWorld(const Vector3& p) const;
    // One step of that walk: the point from this transform's space into its parent's.
    Vector3 PointToParent(const Vector3& p) const {
        return PassesUnchanged(p) ? p : localPosition_ + localRotation_ * (localScale_ * p);
    }
    // Containers (the cars' parents) sit at the origin unturned and unscaled. Their formula gives
    // back any finite point without a zero coordinate bit for bit (every term it adds is a zero),
    // so such a point skips it; a zero (its sign) or a non-finite value still takes the formula.
    bool PassesUnchanged(const Vector3& p) const {
        if (!(local_ & kLocalKnown)) local_ |= kLocalKnown | (IsIdentity() ? kLocalIdentity : 0);
        return (local_ & kLocalIdentity) && p.x != 0.f && p.y != 0.f && p.z != 0.f && std::isfinite(p.x) &&
               std::isfinite(p.y) && std::isfinite(p.z);
    }
    bool IsIdentity() const;
    const Quaternion& InverseRotation() const;
    const Quaternion& InverseLocalRotation() const;
    // `slot` once current, computing it first when it is not.
    template <typename V, typename Compute>
    const V& Kept(uint8_t what, V& slot, Compute&& compute) const;
    // This transform now holds a world value: mark the chain up to the root, so a change
    // anywhere above reaches it.
    void NoteCached(uint8_t what) const {
        cached_ |= what;
        for (const Transform* t = this; t && !t->cachedBelow_; t = t->parent_) t->cachedBelow_ = true;
    }

    // Laid out by use: what every pose-version check and every walk up the chain reads comes
    // first, the values kept most often next, the rarely read ones last.
    Transform* parent_ = nullptr;
    uint64_t poseVersion_ = 1;
    mutable uint64_t hierarchyVersion_ = 0;
    mutable uint8_t cached_ = 0;        // which world values below are current
    mutable bool cachedBelow_ = false;  // this transform or one under it holds a world value
    // What depends on the local values alone, forgotten on any local write (not on a parent's).
    enum : uint8_t { kLocalKnown = 1, kLocalIdentity = 2, kLocalPoint = 4 };
    mutable uint8_t local_ = 0;
    Vector3 localPosition_{0.f};
    Quaternion localRotation_{1.f, 0.f, 0.f, 0.f};
    Vector3 localScale_{1.f};
    mutable Vector3 worldPosition_{0.f};
    mutable Quaternion worldRotation_{1.f, 0.f, 0.f, 0.f};
    mutable Vector3 pointIn_{0.f};
    mutable Vector3 pointOut_{0.f};
    mutable Vector3 localPointOut_{0.f};  // pointIn_ in the parent's space, while kLocalPoint
    mutable Quaternion inverseRotation_{1.f, 0.f, 0.f, 0.f};
    mutable Quaternion inverseLocalRotation_{1.f, 0.f, 0.f, 0.f};
    mutable Vector3 worldScale_{1.f};
    std::vector<Transform*> children_;
    mutable Matrix4x4 worldMatrix_{1.f};
};

}  // namespace td
