/*
 * Builds, combines and takes apart rotations on top of GLM, and parses hex colours. Angles come in
 * and go out as degrees and are turned into radians only at the GLM and trigonometry calls.
 * Directions are normalised first, and one too short to normalise gives the identity rotation
 * instead of NaN.
 */
#include "engine/core/math.h"

#include <cstdio>
#include <cstring>

namespace td {

Vector3 Vec3::RotateAround(const Vector3& v, const Vector3& axis, float degrees) {
    return Quat::AngleAxis(degrees, axis) * v;
}

Quaternion Quat::AngleAxis(float degrees, const Vector3& axis) {
    Vector3 n = Vec3::Normalized(axis);
    if (n == kVec3Zero) return kQuatIdentity;
    return glm::angleAxis(degrees * Mathf::Deg2Rad, n);
}

Quaternion Quat::Euler(float x, float y, float z) {
    return AngleAxis(y, kVec3Up) * AngleAxis(x, kVec3Right) * AngleAxis(z, kVec3Forward);
}

static float Wrap360(float deg) {
    float d = std::fmod(deg, 360.f);
    if (d < 0.f) d += 360.f;
    // A tiny negative angle such as -0.00001 lands at about 360 after the addition above; this
    // keeps the result below 360.
    if (d >= 360.f - 1e-4f) d = 0.f;
    return d;
}

Vector3 Quat::EulerAngles(const Quaternion& q) {
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // GLM stores matrices by column, so this swaps the indices to read as row, column.
    auto R = [&](int row, int col) { return m[col][row]; };
    // For yaw * pitch * roll this element is minus the sine of the pitch; rounding can push it
    // just past 1, where asin gives NaN.
    float sx = Mathf::Clamp(-R(1, 2), -1.f, 1.f);
    float x = std::asin(sx);
    float y, z;
    if (std::fabs(sx) < 0.99999f) {
        y = std::atan2(R(0, 2), R(2, 2));
        z = std::atan2(R(1, 0), R(1, 1));
    } else {
        // Looking straight up or down: yaw and roll are the same axis; put it all in yaw.
        y = std::atan2(-R(2, 0), R(0, 0));
        z = 0.f;
    }
    return {Wrap360(x * Mathf::Rad2Deg), Wrap360(y * Mathf::Rad2Deg), Wrap360(z * Mathf::Rad2Deg)};
}

Quaternion Quat::LookRotation(const Vector3& forward, const Vector3& up) {
    Vector3 f = Vec3::Normalized(forward);
    if (f == kVec3Zero) return kQuatIdentity;
    Vector3 r = glm::cross(up, f);
    // The cross product shrinks towards zero as the two directions line up, and normalising it
    // then would give NaN.
    if (glm::dot(r, r) < 1e-10f) {
        // Forward is parallel to up: any right vector perpendicular to forward will do.
        r = glm::cross(std::fabs(f.y) < 0.9f ? kVec3Up : kVec3Forward, f);
    }
    r = glm::normalize(r);
    Vector3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns
    return glm::normalize(glm::quat_cast(m));
}

Quaternion Quat::FromToRotation(const Vector3& from, const Vector3& to) {
    Vector3 a = Vec3::Normalized(from), b = Vec3::Normalized(to);
    if (a == kVec3Zero || b == kVec3Zero) return kQuatIdentity;
    float d = glm::dot(a, b);
    if (d > 0.999999f) return kQuatIdentity;
    // Opposite directions have a zero cross product, so a half turn about any perpendicular axis
    // is used; up replaces right when the input lies along x.
    if (d < -0.999999f) {
        Vector3 axis = glm::cross(kVec3Right, a);
        if (glm::dot(axis, axis) < 1e-6f) axis = glm::cross(kVec3Up, a);
        return glm::angleAxis(Mathf::PI, glm::normalize(axis));
    }
    Vector3 axis = glm::cross(a, b);
    // This is the half-angle quaternion before scaling. At 90 degrees d is 0, so w and the axis
    // length are both 1, and normalising makes them 0.707, the cosine and sine of 45 degrees.
    return glm::normalize(Quaternion(1.f + d, axis.x, axis.y, axis.z));
}

Quaternion Quat::Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return glm::normalize(glm::slerp(a, b, Mathf::Clamp01(t)));
}

Quaternion Quat::Lerp(const Quaternion& a, const Quaternion& b, float t) {
    t = Mathf::Clamp01(t);
    // q and -q are the same rotation; flipping the sign blends along the shorter arc.
    Quaternion bb = glm::dot(a, b) < 0.f ? -b : b;
    return glm::normalize(a * (1.f - t) + bb * t);
}

float Quat::Angle(const Quaternion& a, const Quaternion& b) {
    float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
    if (d > 1.f - 1e-6f) return 0.f;
    return 2.f * std::acos(Mathf::Clamp(d, -1.f, 1.f)) * Mathf::Rad2Deg;
}

Quaternion Quat::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    float angle = Angle(from, to);
    // Also keeps the division below from dividing by zero.
    if (angle == 0.f) return to;
    // With 90 degrees to go and a limit of 30 the fraction is 1/3; the cap at 1 prevents
    // overshoot.
    return glm::normalize(glm::slerp(from, to, std::min(1.f, maxDegrees / angle)));
}

bool Color::FromHex(const char* text, Color& out) {
    if (!text || text[0] != '#') return false;
    size_t n = std::strlen(text + 1);
    if (n != 6 && n != 8) return false;
    // Alpha starts at 255, so a six-digit colour is opaque.
    unsigned v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < n / 2; ++i) {
        unsigned byte = 0;
        for (int k = 0; k < 2; ++k) {
            char c = text[1 + i * 2 + k];
            unsigned d;
            if (c >= '0' && c <= '9') d = unsigned(c - '0');
            else if (c >= 'a' && c <= 'f') d = unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') d = unsigned(c - 'A' + 10);
            else return false;
            // For "80" this gives 8, then 8 * 16 + 0 = 128, which becomes about 0.502.
            byte = byte * 16 + d;
        }
        v[i] = byte;
    }
    out = {v[0] / 255.f, v[1] / 255.f, v[2] / 255.f, v[3] / 255.f};
    return true;
}

}  // namespace td
