/*
 * Derives view and projection matrices from a camera's pose and lens, and maps points between
 * world, viewport and screen. World conversions go through Matrices, which rebuilds when an input
 * differs from its cached copy. Screen conversions add or remove the viewport rectangle around the
 * viewport ones. The geometry helpers take planes out of a combined matrix and test boxes against
 * them for culling.
 */
#include "engine/render/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.h"
#include "engine/render/registry.h"
#include "engine/render/screen.h"

namespace td {

void Camera::OnEnable() { EnabledList<Camera>::Add(this); }
void Camera::OnDisable() { EnabledList<Camera>::Remove(this); }

Camera* Camera::main() {
    for (Camera* c : EnabledList<Camera>::All())
        if (c->CompareTag("MainCamera")) return c;
    return nullptr;
}

const std::vector<Camera*>& Camera::allCameras() { return EnabledList<Camera>::All(); }

// The minimum of one pixel keeps aspect from dividing by zero.
float Camera::pixelWidth() const { return std::max(1.f, rect.width * float(Screen::width)); }
float Camera::pixelHeight() const { return std::max(1.f, rect.height * float(Screen::height)); }
float Camera::aspect() const { return pixelWidth() / pixelHeight(); }

const Camera::Cache& Camera::Matrices() const {
    const Transform& t = transform();
    const uint64_t pose = t.HierarchyPoseVersion();
    const float a = aspect();
    const float fov = EffectiveFieldOfView();
    Cache& c = cache_;
    // Any new input to the matrices must join this test and the copies below, or changing it would
    // leave old matrices in use.
    if (c.pose == pose && c.fov == fov && c.orthographic == orthographic && c.orthoSize == orthographicSize &&
        c.nearClip == nearClipPlane && c.farClip == farClipPlane && c.aspect == a)
        return c;
    c.pose = pose;
    c.fov = fov;
    c.orthographic = orthographic;
    c.orthoSize = orthographicSize;
    c.nearClip = nearClipPlane;
    c.farClip = farClipPlane;
    c.aspect = a;
    Matrix4x4 rt = glm::translate(Matrix4x4(1.f), t.position()) * glm::mat4_cast(t.rotation());
    Matrix4x4 flip = glm::scale(Matrix4x4(1.f), Vector3(1.f, 1.f, -1.f));
    // The flip turns our forward +z into the -z GL looks along: a point 5 ahead gets view z -5.
    c.view = flip * glm::inverse(rt);
    float n = std::max(nearClipPlane, 1e-4f);
    // Keeps far beyond near, since equal planes would make the projection divide by zero.
    float f = std::max(farClipPlane, n + 1e-3f);
    if (orthographic) {
        float h = orthographicSize, w = h * a;
        c.projection = glm::ortho(-w, w, -h, h, n, f);
    } else {
        c.projection = glm::perspective(fov * Mathf::Deg2Rad, a, n, f);
    }
    return c;
}

Matrix4x4 Camera::worldToCameraMatrix() const { return Matrices().view; }

Matrix4x4 Camera::projectionMatrix() const { return Matrices().projection; }

float Camera::EffectiveFieldOfView() const {
    const float fov = Mathf::Clamp(fieldOfView, 0.01f, 179.f);
    const float a = aspect();
    if (keepWidthOfAspect <= 0.f || a >= keepWidthOfAspect) return fov;
    // Same horizontal half-angle as at the kept aspect: tan(h) = tan(v/2) * aspect.
    const float halfWidth = std::tan(fov * 0.5f * Mathf::Deg2Rad) * keepWidthOfAspect;
    // With 60 degrees kept at 16:9, a 4:3 view gets tan(30) * 1.778 / 1.333 = 0.77, or about 75.2
    // degrees.
    return Mathf::Clamp(2.f * std::atan(halfWidth / a) * Mathf::Rad2Deg, 0.01f, 179.f);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    const Cache& m = Matrices();
    Vector4 view = m.view * Vector4(world, 1.f);
    Vector4 clip = m.projection * view;
    float w = clip.w;
    // A point exactly in the camera's plane has no projection; nudge it rather than divide by 0.
    if (std::fabs(w) < 1e-7f) w = w < 0.f ? -1e-7f : 1e-7f;
    return {(clip.x / w + 1.f) * 0.5f, (clip.y / w + 1.f) * 0.5f, -view.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& v) const {
    return {(rect.x + v.x * rect.width) * float(Screen::width), (rect.y + v.y * rect.height) * float(Screen::height),
            v.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Ray Camera::ViewportPointToRay(const Vector3& viewport) const {
    Matrix4x4 inv = glm::inverse(viewProjectionMatrix());
    float x = viewport.x * 2.f - 1.f, y = viewport.y * 2.f - 1.f;
    // Unprojects the same x and y at GL's near (-1) and far (1) depth; the ray runs from one to
    // the other.
    Vector4 a = inv * Vector4(x, y, -1.f, 1.f);
    Vector4 b = inv * Vector4(x, y, 1.f, 1.f);
    Vector3 pa = Vector3(a) / a.w, pb = Vector3(b) / b.w;
    Ray r;
    r.origin = pa;
    r.direction = Vec3::Normalized(pb - pa);
    return r;
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const {
    // Undoes ViewportToScreenPoint, so the rectangle's offset comes off before dividing by its
    // size.
    float vx = (screen.x / float(Screen::width) - rect.x) / rect.width;
    float vy = (screen.y / float(Screen::height) - rect.y) / rect.height;
    return ViewportPointToRay({vx, vy, 0.f});
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    Ray r = ScreenPointToRay(screen);
    Vector3 fwd = transform().forward();
    Vector3 camPos = transform().position();
    float originDepth = glm::dot(r.origin - camPos, fwd);
    float along = glm::dot(r.direction, fwd);
    if (std::fabs(along) < 1e-7f) return r.origin;
    // The ray starts on the near plane and may lean off axis, so depth is converted to length: for
    // depth 10, origin depth 0.3 and along 0.8, it travels 9.7 / 0.8 = 12.125.
    return r.GetPoint((screen.z - originDepth) / along);
}

void GeometryUtility::CalculateFrustumPlanes(const Matrix4x4& m, Plane out[6]) {
    // Rows of the matrix (GLM stores columns).
    auto row = [&](int i) { return Vector4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    // A point is inside when -w <= x <= w, and likewise for y and z; each sum or difference of
    // rows is one of those inequalities.
    Vector4 p[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (int i = 0; i < 6; ++i) {
        Vector3 n(p[i]);
        float len = glm::length(n);
        if (len < 1e-12f) len = 1.f;
        out[i].normal = n / len;
        out[i].distance = p[i].w / len;
    }
}

bool GeometryUtility::TestPlanesAABB(const Plane planes[6], const Bounds& b) {
    for (int i = 0; i < 6; ++i) {
        const Plane& pl = planes[i];
        float r = glm::dot(b.extents, glm::abs(pl.normal));
        // r is the box's half size along the normal: extents (1, 2, 1) against an upward normal
        // give 2, so the box is rejected once its centre is more than 2 behind the plane. A box
        // near a frustum corner can pass while outside.
        if (pl.GetDistanceToPoint(b.center) < -r) return false;
    }
    return true;
}

}  // namespace td
