// The arena standing behind the menu, drawn with as much of its scenery as the graphics quality
// asks for: all of it at High, without the crash props at Medium, bare ground and walls at Low;
// never with what a match left on it (pickups, effects, bullets).
// A match always shows everything (it is the same arena, and what it shows matters there).
// Only what the main camera and the shadow pass draw changes: nothing of the arena itself does.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace td {

class Camera;

class MenuBackdrop : public Behaviour {
public:
    Ref<Camera> camera;
    bool inMenu = true;  // set by the match's start and reset

    // The camera's layers for this detail (0 … 2) while the menu shows.
    static uint32_t MaskFor(uint32_t full, int detail);
    void Start() override;
    void LateUpdate() override;

private:
    uint32_t full_ = ~0u;
};

}  // namespace td
