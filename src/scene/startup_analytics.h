// The game's start-up report to the outside services: the analytics hub started while the game
// scene is built, and the launch events ("af_open", the first launch's "ge_New_Login" and
// "af_Create_role", then "af_Login" and "af_RoleLogin") 0.1 s after the first frame.
#pragma once

#include "engine/core/engine.h"
#include "engine/core/wiring.h"

namespace td {

class SDKManager;

class StartupAnalytics : public Behaviour {
public:
    void Wire() override;
    void Awake() override;
    void Start() override;

private:
    void SendLaunchEvents();
    Required<SDKManager> sdk_;
};

}  // namespace td
