// Vectors, quaternions and the helpers the game uses, in our world conventions:
// metres, y up, z forward, x right; a positive turn about +y takes +z towards +x; degrees for
// Euler angles. GLM's rotation maths already matches this frame, so these are thin wrappers.
#pragma once

#ifndef GLM_FORCE_XYZW_ONLY
#define GLM_FORCE_XYZW_ONLY
#endif
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace td {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4x4 = glm::mat4;

inline constexpr Vector3 kVec3Zero{0.f, 0.f, 0.f};
inline constexpr Vector3 kVec3One{1.f, 1.f, 1.f};
inline constexpr Vector3 kVec3Up{0.f, 1.f, 0.f};
inline constexpr Vector3 kVec3Forward{0.f, 0.f, 1.f};
inline constexpr Vector3 kVec3Right{1.f, 0.f, 0.f};
inline const Quaternion kQuatIdentity{1.f, 0.f, 0.f, 0.f};

struct Mathf {
    static constexpr float PI = 3.14159265358979f;
    static constexpr float Deg2Rad = PI / 180.f;
    static constexpr float Rad2Deg = 180.f / PI;
    static constexpr float Epsilon = 1e-6f;

    static float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
    static int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
    static float Clamp01(float v) { return Clamp(v, 0.f, 1.f); }
    // Fraction clamped to [0, 1].
    static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    // Result clamped to [0, 1]; 0 when a == b.
    static float InverseLerp(float a, float b, float v) {
        if (a == b) return 0.f;
        return Clamp01((v - a) / (b - a));
    }
    static float MoveTowards(float current, float target, float maxDelta) {
        if (std::fabs(target - current) <= maxDelta) return target;
        return current + (target > current ? maxDelta : -maxDelta);
    }
    // Shortest signed difference between two angles in degrees, in (-180, 180].
    static float DeltaAngle(float current, float target) {
        float d = std::fmod(target - current, 360.f);
        if (d > 180.f) d -= 360.f;
        if (d <= -180.f) d += 360.f;
        return d;
    }
    static float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }
    static float MoveTowardsAngle(float current, float target, float maxDelta) {
        float d = DeltaAngle(current, target);
        if (-maxDelta < d && d < maxDelta) return target;
        return MoveTowards(current, current + d, maxDelta);
    }
    static float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.f, length); }
    static float PingPong(float t, float length) {
        t = Repeat(t, length * 2.f);
        return length - std::fabs(t - length);
    }
    static float SmoothStep(float from, float to, float t) {
        t = Clamp01(t);
        t = -2.f * t * t * t + 3.f * t * t;
        return to * t + from * (1.f - t);
    }
    static float Sign(float v) { return v >= 0.f ? 1.f : -1.f; }
    static bool Approximately(float a, float b) {
        return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f * 8.f);
    }
};

struct Vec3 {
    static float Magnitude(const Vector3& v) { return glm::length(v); }
    static float SqrMagnitude(const Vector3& v) { return glm::dot(v, v); }
    static float Distance(const Vector3& a, const Vector3& b) { return glm::length(a - b); }
    static float Dot(const Vector3& a, const Vector3& b) { return glm::dot(a, b); }
    static Vector3 Cross(const Vector3& a, const Vector3& b) { return glm::cross(a, b); }
    // Zero vector stays zero instead of turning into NaN.
    static Vector3 Normalized(const Vector3& v) {
        float m = glm::length(v);
        return m > 1e-5f ? v / m : kVec3Zero;
    }
    static Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * Mathf::Clamp01(t); }
    static Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta) {
        Vector3 d = target - current;
        float m = glm::length(d);
        if (m <= maxDelta || m == 0.f) return target;
        return current + d / m * maxDelta;
    }
    // Unsigned angle in degrees between two directions; 0 when either is zero.
    static float Angle(const Vector3& from, const Vector3& to) {
        float denom = std::sqrt(SqrMagnitude(from) * SqrMagnitude(to));
        if (denom < 1e-15f) return 0.f;
        float c = Mathf::Clamp(glm::dot(from, to) / denom, -1.f, 1.f);
        return std::acos(c) * Mathf::Rad2Deg;
    }
    // Angle from `from` to `to` seen about `axis`: positive when the turn is a positive rotation.
    static float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
        float a = Angle(from, to);
        float s = glm::dot(axis, glm::cross(from, to));
        return s < 0.f ? -a : a;
    }
    static Vector3 Project(const Vector3& v, const Vector3& onNormal) {
        float sq = glm::dot(onNormal, onNormal);
        if (sq < 1e-15f) return kVec3Zero;
        return onNormal * (glm::dot(v, onNormal) / sq);
    }
    static Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) {
        return v - Project(v, planeNormal);
    }
    static Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
        float m = glm::length(v);
        return m > maxLength ? v / m * maxLength : v;
    }
    static Vector3 Scale(const Vector3& a, const Vector3& b) { return a * b; }
    // `v` rotated by `degrees` about `axis` (through the origin).
    static Vector3 RotateAround(const Vector3& v, const Vector3& axis, float degrees);
};

struct Quat {
    static Quaternion Identity() { return kQuatIdentity; }
    static Quaternion AngleAxis(float degrees, const Vector3& axis);
    // Unity-style order: roll about z, then pitch about x, then yaw about y (all in degrees).
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(const Vector3& e) { return Euler(e.x, e.y, e.z); }
    // Euler angles in degrees, each in [0, 360).
    static Vector3 EulerAngles(const Quaternion& q);
    // Rotation whose +z points along forward and whose +y is as close to up as possible.
    static Quaternion LookRotation(const Vector3& forward, const Vector3& up = kVec3Up);
    static Quaternion FromToRotation(const Vector3& from, const Vector3& to);
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);
    static float Angle(const Quaternion& a, const Quaternion& b);
    static Quaternion Inverse(const Quaternion& q) { return glm::inverse(q); }
    static Vector3 Rotate(const Quaternion& q, const Vector3& v) { return q * v; }
};

struct Color {
    float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.f) : r(r_), g(g_), b(b_), a(a_) {}
    static Color Lerp(const Color& x, const Color& y, float t) {
        t = Mathf::Clamp01(t);
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
    // "#rrggbb" or "#rrggbbaa"; returns false and leaves `out` alone on anything else.
    static bool FromHex(const char* text, Color& out);
    // A colour written in code as "#rrggbb[aa]"; a malformed one shows as magenta so it is seen.
    static Color Hex(const char* text) {
        Color c{1.f, 0.f, 1.f, 1.f};
        FromHex(text, c);
        return c;
    }
    Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    bool operator==(const Color&) const = default;

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Green() { return {0, 1, 0, 1}; }
    static constexpr Color Blue() { return {0, 0, 1, 1}; }
    static constexpr Color Yellow() { return {1, 0.92f, 0.016f, 1}; }
    static constexpr Color Gray() { return {0.5f, 0.5f, 0.5f, 1}; }
};

// Axis-aligned bounding box by centre and half size.
struct Bounds {
    Vector3 center{0.f};
    Vector3 extents{0.f};
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    Vector3 size() const { return extents * 2.f; }
    void Encapsulate(const Vector3& p) {
        Vector3 lo = glm::min(min(), p), hi = glm::max(max(), p);
        center = (lo + hi) * 0.5f;
        extents = (hi - lo) * 0.5f;
    }
    bool Contains(const Vector3& p) const {
        Vector3 lo = min(), hi = max();
        return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
    }
};

struct Ray {
    Vector3 origin{0.f};
    Vector3 direction{0.f, 0.f, 1.f};
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace td
