// The top of a UI hierarchy and how its units map to the screen:
//  - Canvas: the design (`designWidth` x `virtualHeight`, 1280 x 720) always fits: the canvas is
//    720 units high on windows at least 16:9 and 1280 wide on narrower ones, the extra room
//    going to the margins; origin at the centre;
//  - ScreenPixels: one unit per pixel, origin bottom-left (edge arrows write pixels directly);
//  - WorldSpace: each direct child is placed at its world position, faces the camera, and is
//    `worldScale` × its scale metres per unit (health bars over cars). It can follow a transform.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace td {

class Transform;

// The screen the UI maps onto: the renderer's Screen (the window's drawable size, or the
// configured size when headless), unless a test sets its own.
struct UIScreen {
    static Vector2 Size();
    static void SetSize(int width, int height);
};

// The camera seen by world-space roots.
struct UIWorldView {
    std::function<Vector3(const Vector3& world)> worldToScreen;  // pixels, z = depth in front
    Vector3 right{1.f, 0.f, 0.f}, up{0.f, 1.f, 0.f};
};

class UIRoot : public Behaviour {
public:
    enum class Mode { Canvas, WorldSpace, ScreenPixels };

    Mode mode = Mode::Canvas;
    float virtualHeight = 720.f;
    float designWidth = 1280.f;
    float worldScale = 1.f;
    // World space: when set, the root sits at the target's position plus the offset every frame.
    Ref<Transform> followTarget;
    Vector3 followOffset{0.f};
    // World space: every direct child faces the camera on its own (one root, many bars).
    bool billboardChildren = true;
    // Roots draw in this order (then in the order they were enabled); hits go the other way.
    int sortingOrder = 0;
    // Drawn beneath every other root and hidden while a widget with hidesWorldSpace shows (a
    // full-screen panel), like world-space UI always is: marks over the 3D scene (edge arrows).
    bool beneathPanels = false;
    bool drawsBeneathPanels() const { return beneathPanels || mode == Mode::WorldSpace; }

    // Size of the root's space in its own units (Canvas: at least the design, matching the aspect).
    Vector2 size() const;
    // Screen pixels per unit (not meaningful for world space).
    float pixelsPerUnit() const;
    // Screen pixel (origin bottom-left) to root units and back (Canvas and ScreenPixels).
    Vector2 ScreenToRoot(Vector2 pixel) const;
    Vector2 RootToScreen(Vector2 point) const;

    static const std::vector<UIRoot*>& list();
    // World-space roots ask this for the camera; the main camera when no provider is set (no
    // camera: they are not drawn).
    static void SetWorldViewProvider(std::function<bool(UIWorldView&)> provider);
    static bool GetWorldView(UIWorldView& out);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    friend class UISystem;
    uint64_t enableOrder_ = 0;
};

}  // namespace td
