// Ties a 3D showroom to a spot of the menu: every frame the models stand in front of the main
// camera where the spot is on screen, so they slide with the menu's strip, and they are shown
// exactly while the spot is.
#pragma once

#include "engine/core/engine.h"

namespace td {

class ShowroomSpot : public Behaviour {
public:
    // The showroom's root (a scene root, not under the UI).
    Ref<GameObject> model;
    // Metres in front of the camera, and the showroom's pose relative to the camera's view.
    float distance = 15.f;
    Vector3 viewEuler{18.f, 0.f, 0.f};

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    // Places the showroom now (also used when the spot first shows).
    void Place();
};

}  // namespace td
