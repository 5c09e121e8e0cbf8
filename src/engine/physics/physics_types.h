// Plain records the physics hands to scripts: ray hits, contacts, collisions.
#pragma once

#include "engine/core/math.h"

namespace td {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Whether a query reports trigger colliders.
enum class QueryTriggerInteraction { Collide, Ignore };

struct RaycastHit {
    Vector3 point{0.f};
    Vector3 normal{0.f};
    float distance = 0.f;
    Collider* collider = nullptr;
    Rigidbody* rigidbody() const;
    Transform* transform() const;
    GameObject* gameObject() const;
};

struct ContactPoint {
    Vector3 point{0.f};
    // Points away from the other collider, towards the receiver.
    Vector3 normal{0.f};
    float separation = 0.f;
};

// What a collision callback receives, seen from the receiver: everything here is the other side.
struct Collision {
    static constexpr int kMaxContacts = 4;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    // The other side's rigidbody object when it has one, else its collider's object.
    GameObject* gameObject = nullptr;
    Transform* transform = nullptr;
    // The other side's velocity relative to the receiver's, at the first contact.
    Vector3 relativeVelocity{0.f};
    // Total impulse the solver applied in this step.
    Vector3 impulse{0.f};
    ContactPoint contacts[kMaxContacts];
    int contactCount = 0;
    const ContactPoint& GetContact(int i) const { return contacts[i]; }
};

// Something a query skips: a collider, or every collider attached to a body.
struct QueryIgnore {
    const Collider* collider = nullptr;
    const Rigidbody* body = nullptr;
    QueryIgnore() = default;
    QueryIgnore(std::nullptr_t) {}
    QueryIgnore(const Collider* c) : collider(c) {}
    QueryIgnore(const Rigidbody* b) : body(b) {}
};

}  // namespace td
