// A camera: perspective (vertical field of view) or orthographic (half height in world units),
// clear colour and draw order. The main camera is the enabled one tagged "MainCamera".
//
// Screen points are pixels with the origin at the bottom-left corner, x right, y up; z is the
// distance in front of the camera along its forward axis (negative behind it). Viewport points
// are the same scaled to 0 … 1. Projections use Screen's size, with or without a window.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace td {

enum class CameraClearFlags { SolidColor, Depth, Nothing };

// A plane n·p + d = 0 with n pointing into the kept half-space.
struct Plane {
    Vector3 normal{0.f, 1.f, 0.f};
    float distance = 0.f;
    float GetDistanceToPoint(const Vector3& p) const { return glm::dot(normal, p) + distance; }
};

struct GeometryUtility {
    // The six planes (left, right, bottom, top, near, far) of a view-projection matrix in GL
    // clip conventions, normals pointing inwards.
    static void CalculateFrustumPlanes(const Matrix4x4& viewProjection, Plane out[6]);
    // False only when the box lies wholly outside one plane.
    static bool TestPlanesAABB(const Plane planes[6], const Bounds& bounds);
};

// Normalised viewport rectangle.
struct ViewRect {
    float x = 0.f, y = 0.f, width = 1.f, height = 1.f;
};

class Camera final : public Behaviour {
public:
    float fieldOfView = 60.f;  // vertical, degrees
    // When set (> 0), a view narrower than this aspect widens its vertical angle so it sees as
    // much across as `fieldOfView` shows at this aspect (a 4:3 window sees what a 16:9 one does).
    float keepWidthOfAspect = 0.f;
    // The vertical angle actually used, in degrees.
    float EffectiveFieldOfView() const;
    bool orthographic = false;
    float orthographicSize = 5.f;  // half the view's height in world units
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.f;
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.f};
    // Cameras draw in increasing depth order.
    float depth = 0.f;
    // Objects on layers outside the mask are not drawn.
    uint32_t cullingMask = 0xffffffffu;
    ViewRect rect;

    // The enabled camera tagged "MainCamera" (the first enabled), or nullptr.
    static Camera* main();
    static const std::vector<Camera*>& allCameras();

    float pixelWidth() const;
    float pixelHeight() const;
    float aspect() const;

    // World to view in GL conventions (looking down -z); our world looks along +z.
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 projectionMatrix() const;
    Matrix4x4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }

    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    // x, y in pixels and z the distance in front of the camera.
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
    // From the near plane through the pixel (x, y); z is ignored.
    Ray ScreenPointToRay(const Vector3& screen) const;
    Ray ViewportPointToRay(const Vector3& viewport) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    // The matrices are worked out once per change of pose or lens, not once per point: the
    // world-space bars project every vertex through them.
    struct Cache {
        uint64_t pose = ~uint64_t(0);
        float fov = 0.f, orthoSize = 0.f, nearClip = 0.f, farClip = 0.f, aspect = 0.f;
        bool orthographic = false;
        Matrix4x4 view{1.f}, projection{1.f};
    };
    const Cache& Matrices() const;
    mutable Cache cache_;
};

}  // namespace td
