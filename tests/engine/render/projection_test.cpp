// Cameras project the same with or without a window: known points land on known pixels, rays
// go back through them, and culling keeps what the camera can see.
#include <gtest/gtest.h>

#include <functional>

#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "support/headless_world.h"

namespace td {
namespace {

using testing::HeadlessWorld;

void ExpectNear(const Vector3& a, const Vector3& b, float eps, const char* what) {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}

struct CameraFixture : ::testing::Test {
    HeadlessWorld hw;
    Camera* cam = nullptr;
    void SetUp() override {
        Screen::SetSize(1000, 600);
        GameObject& go = hw.Create("Main Camera");
        go.SetTag("MainCamera");
        cam = &go.AddComponent<Camera>();
    }
};

TEST_F(CameraFixture, ProjectionFollowsEveryChangeOfPoseLensAndScreen) {
    // The matrices are kept between calls: each change must still show in the next projection.
    cam->transform().SetPosition({0.f, 0.f, 0.f});
    const Vector3 p{2.f, 1.f, 10.f};
    Vector3 before = cam->WorldToScreenPoint(p);
    struct Step {
        const char* what;
        std::function<void()> change;
    } steps[] = {
        {"moved", [&] { cam->transform().SetPosition({1.f, 0.f, 0.f}); }},
        {"turned", [&] { cam->transform().SetEulerAngles({0.f, 5.f, 0.f}); }},
        {"zoomed", [&] { cam->fieldOfView = 40.f; }},
        {"window resized", [&] { Screen::SetSize(800, 800); }},
        {"orthographic", [&] { cam->orthographic = true; }},
        {"ortho size", [&] { cam->orthographicSize = 9.f; }},
    };
    for (const Step& s : steps) {
        s.change();
        Vector3 now = cam->WorldToScreenPoint(p);
        EXPECT_NE(now, before) << s.what;
        before = now;
    }
    Matrix4x4 projection = cam->projectionMatrix();
    cam->nearClipPlane = 1.f;
    EXPECT_NE(cam->projectionMatrix(), projection) << "near plane";
    // A parent's move reaches a child camera too.
    GameObject& rig = hw.Create("rig");
    cam->transform().SetParent(&rig.transform(), false);
    before = cam->WorldToScreenPoint(p);
    rig.transform().SetPosition({0.f, 3.f, 0.f});
    EXPECT_NE(cam->WorldToScreenPoint(p), before) << "rig moved";
}

TEST_F(CameraFixture, PerspectiveKnownPoints) {
    cam->fieldOfView = 90.f;  // tan(45°) = 1: the top edge at depth d is d above the axis
    cam->transform().SetPosition({0.f, 0.f, 0.f});
    struct Case {
        Vector3 world, screen;
    } cases[] = {
        {{0, 0, 10}, {500, 300, 10}},              // centre
        {{0, 10, 10}, {500, 600, 10}},             // top edge
        {{0, -5, 10}, {500, 150, 10}},             // halfway down
        {{10.f / 0.6f, 0, 10}, {1000, 300, 10}},   // right edge (aspect 1000/600)
        {{-10.f / 0.6f, -10, 10}, {0, 0, 10}},     // bottom-left corner
    };
    for (const Case& c : cases) ExpectNear(cam->WorldToScreenPoint(c.world), c.screen, 0.05f, "projected");
}

TEST_F(CameraFixture, TurnedCameraAndRoundTrip) {
    // A chase camera above and behind, turned about y, the way the match camera sits.
    cam->fieldOfView = 50.f;
    cam->transform().SetPosition({12.f, 35.f, -16.f});
    cam->transform().LookAt({0.f, 0.f, 0.f});
    Vector3 centre = cam->WorldToScreenPoint({0.f, 0.f, 0.f});
    ExpectNear(centre, {500.f, 300.f, std::sqrt(12.f * 12 + 35 * 35 + 16 * 16)}, 0.05f, "look-at point");
    // Right of the view (camera's right axis) is right on screen.
    Vector3 r = cam->WorldToScreenPoint(cam->transform().right() * 2.f);
    EXPECT_GT(r.x, 500.f);
    EXPECT_NEAR(r.y, 300.f, 0.05f);
    for (Vector3 p : {Vector3(3, 0, 4), Vector3(-8, 2, 5), Vector3(0, 1, -6)}) {
        Vector3 s = cam->WorldToScreenPoint(p);
        Ray ray = cam->ScreenPointToRay(s);
        float along = glm::dot(p - ray.origin, ray.direction);
        ExpectNear(ray.GetPoint(along), p, 1e-3f, "ray through the projected pixel");
        ExpectNear(cam->ScreenToWorldPoint(s), p, 1e-3f, "screen back to world");
    }
}

TEST_F(CameraFixture, OrthographicSizeIsHalfHeight) {
    cam->orthographic = true;
    cam->orthographicSize = 5.f;
    cam->transform().SetPosition({0.f, 20.f, 0.f});
    cam->transform().SetEulerAngles({90.f, 0.f, 0.f});  // looking straight down, +z up on screen
    ExpectNear(cam->WorldToScreenPoint({0, 0, 5}), {500, 600, 20}, 0.05f, "top edge");
    ExpectNear(cam->WorldToScreenPoint({5.f * 1000 / 600, 0, 0}), {1000, 300, 20}, 0.05f, "right edge");
    // Every ray of an orthographic camera runs parallel to its forward axis.
    Ray a = cam->ScreenPointToRay({0, 0, 0}), b = cam->ScreenPointToRay({900, 100, 0});
    ExpectNear(a.direction, {0, -1, 0}, 1e-4f, "ortho ray");
    ExpectNear(b.direction, {0, -1, 0}, 1e-4f, "ortho ray");
    ExpectNear(a.origin + Vector3(0, -a.origin.y, 0), {-5.f * 1000 / 600, 0, -5}, 1e-3f, "ray start");
}

TEST_F(CameraFixture, BehindTheCameraHasNegativeDepth) {
    cam->transform().SetPosition({0.f, 0.f, 0.f});
    Vector3 s = cam->WorldToScreenPoint({1.f, 0.f, -10.f});
    EXPECT_LT(s.z, 0.f);
    EXPECT_NEAR(s.z, -10.f, 1e-3f);
    Vector3 inPlane = cam->WorldToScreenPoint({1.f, 0.f, 0.f});
    EXPECT_TRUE(std::isfinite(inPlane.x) && std::isfinite(inPlane.y));
}

TEST_F(CameraFixture, FollowsScreenSizeAndMainTag) {
    Screen::SetSize(200, 100);
    EXPECT_NEAR(cam->WorldToScreenPoint({0, 0, 10}).x, 100.f, 1e-3f);
    EXPECT_EQ(Camera::main(), cam);
    GameObject& other = hw.Create("Other");
    other.AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), cam) << "an untagged camera is never the main one";
    cam->SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(CameraFixture, FrustumCulling) {
    cam->transform().SetPosition({0.f, 0.f, 0.f});
    Plane planes[6];
    GeometryUtility::CalculateFrustumPlanes(cam->viewProjectionMatrix(), planes);
    struct Case {
        Vector3 center;
        float half;
        bool visible;
    } cases[] = {
        {{0, 0, 10}, 1, true},       // straight ahead
        {{0, 0, -10}, 1, false},     // behind
        {{40, 0, 10}, 1, false},     // far off to the right
        {{0, 0, 0.1f}, 0.05f, false},  // nearer than the near plane
        {{0, 0, 2000}, 1, false},    // past the far plane
        {{9, 0, 10}, 3, true},       // straddling the right edge
    };
    for (const Case& c : cases)
        EXPECT_EQ(GeometryUtility::TestPlanesAABB(planes, Bounds{c.center, Vector3(c.half)}), c.visible)
            << c.center.x << "," << c.center.y << "," << c.center.z;
}

}  // namespace
}  // namespace td
