#include "ui/ui_joystick.h"

#include <algorithm>

#include "engine/input/input.h"
#include "engine/input/virtual_joystick.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_widget.h"

namespace td {

void UIJoystick::OnEnable() {
    Input::SetJoystickEnabled(true);
    // Places the widgets at once instead of leaving them at their old spot until the next
    // LateUpdate.
    LateUpdate();
}

void UIJoystick::OnDisable() { Input::SetJoystickEnabled(false); }

void UIJoystick::LateUpdate() {
    if (!baseWidget) return;
    UIRoot* root = baseWidget->root();
    if (!root) return;
    const VirtualJoystick& stick = Input::joystick();
    const Transform* parent = baseWidget->transform().parent();
    Vector2 centre = root->ScreenToRoot(stick.centre);
    Vector2 knob = root->ScreenToRoot(stick.centre + stick.knobOffset);
    // The widgets sit under this object, which sits at the root's origin.
    Vector3 origin = parent ? parent->localPosition() : kVec3Zero;
    baseWidget->transform().SetLocalPosition({centre.x - origin.x, centre.y - origin.y, 0.f});
    const float radiusUnits = stick.radius / std::max(root->pixelsPerUnit(), 1e-4f);
    baseWidget->SetDimensions(radiusUnits * 2.6f, radiusUnits * 2.6f);
    // Steering by keys or a pad, the resting stick would only cover the arena: it shows again
    // with the first touch or click.
    const InputDevice device = Input::lastDevice();
    const float resting = device == InputDevice::Keyboard || device == InputDevice::Gamepad ? 0.f : idleAlpha;
    baseWidget->SetAlpha(stick.active ? 1.f : resting);
    if (knobWidget) {
        knobWidget->transform().SetLocalPosition({knob.x - origin.x, knob.y - origin.y, 0.f});
        knobWidget->SetDimensions(radiusUnits * 1.3f, radiusUnits * 1.3f);
        knobWidget->SetAlpha(stick.active ? 1.f : resting);
    }
}

}  // namespace td
