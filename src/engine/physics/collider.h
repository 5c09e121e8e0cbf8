// Colliders: the shapes the physics knows. A collider on an object (or a child of one) that has a
// Rigidbody moves with that body; without one it is static. Triggers sense, they do not push.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

class btCollisionShape;
class btCollisionObject;
class btTriangleIndexVertexArray;

namespace td {

class Rigidbody;
class PhysicsSystem;

class Collider : public Behaviour {
public:
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void SetTrigger(bool trigger);
    // Offset of the shape in the collider's own space.
    Vector3 center() const { return center_; }
    void SetCenter(const Vector3& c);

    // The body this collider moves with, if any (found in its own object or a parent).
    Rigidbody* attachedRigidbody() const { return body_; }
    // World-space box around the shape as the physics last placed it.
    Bounds bounds() const;
    // Part of the physics world right now (enabled on an active object, with a valid shape).
    bool isRegistered() const { return registered_; }
    // Creation order, the order queries and events use.
    uint64_t order() const { return order_; }

    void OnEnable() override;
    void OnDisable() override;

protected:
    Collider();
    // A new Bullet shape for this collider at the given world scale, or nullptr with `problem`
    // set when the settings cannot make one.
    virtual std::unique_ptr<btCollisionShape> MakeShape(const Vector3& scale, std::string& problem) = 0;
    virtual bool CanMove() const { return true; }
    // Call after a setting that changes the shape.
    void Rebuild();
    void ReleaseShape();

private:
    friend class PhysicsSystem;
    friend class Rigidbody;

    std::unique_ptr<btCollisionShape> shape_;
    std::unique_ptr<btCollisionObject> object_;  // own object when static or a trigger
    Rigidbody* body_ = nullptr;                  // set while attached
    PhysicsSystem* system_ = nullptr;
    int childIndex_ = -1;                        // index in the body's compound
    uint64_t seenPose_ = 0;
    // A sphere trigger on a kinematic body (a bullet) is no Bullet object: the physics sweeps it
    // itself each step, from where the last step left it to where it is now.
    Vector3 sweptFrom_{0.f};
    bool sweeping_ = false;
    bool sweepFresh_ = false;  // joined since the last step: that step tests where it stands
    // The shape outlives a switch-off (a pooled object parked and taken again keeps it) and is
    // made anew only when a setting or the world scale changed.
    Vector3 shapeScale_{0.f};
    bool shapeStale_ = true;
    uint64_t order_ = 0;
    Vector3 center_{0.f};
    bool isTrigger_ = false;
    bool registered_ = false;
    bool reportedBad_ = false;
};

class BoxCollider final : public Collider {
public:
    Vector3 size() const { return size_; }
    void SetSize(const Vector3& s);

protected:
    std::unique_ptr<btCollisionShape> MakeShape(const Vector3& scale, std::string& problem) override;

private:
    Vector3 size_{1.f};
};

class SphereCollider final : public Collider {
public:
    float radius() const { return radius_; }
    void SetRadius(float r);

protected:
    std::unique_ptr<btCollisionShape> MakeShape(const Vector3& scale, std::string& problem) override;

private:
    float radius_ = 0.5f;
};

// Axis: 0 = x, 1 = y, 2 = z. Height counts the caps.
class CapsuleCollider final : public Collider {
public:
    float radius() const { return radius_; }
    float height() const { return height_; }
    int direction() const { return direction_; }
    void SetRadius(float r);
    void SetHeight(float h);
    void SetDirection(int axis);

protected:
    std::unique_ptr<btCollisionShape> MakeShape(const Vector3& scale, std::string& problem) override;

private:
    float radius_ = 0.5f;
    float height_ = 2.f;
    int direction_ = 1;
};

// A static triangle mesh (ground, walls, props). Never moves with a body; a Rigidbody above it is
// ignored for this collider, which stays static.
class MeshCollider final : public Collider {
public:
    MeshCollider();
    ~MeshCollider() override;
    // Vertices in the collider's space; three indices per triangle.
    void SetMesh(std::vector<Vector3> vertices, std::vector<int> indices);
    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<int>& indices() const { return indices_; }

protected:
    std::unique_ptr<btCollisionShape> MakeShape(const Vector3& scale, std::string& problem) override;
    bool CanMove() const override { return false; }

private:
    std::vector<Vector3> vertices_;
    std::vector<int> indices_;
    std::vector<float> scaled_;
    std::unique_ptr<btTriangleIndexVertexArray> meshData_;
};

}  // namespace td
