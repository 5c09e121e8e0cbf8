#include "scene/startup_analytics.h"

#include "platform/services.h"
#include "progress/data_manager.h"
#include "services/sdk_manager.h"

namespace td {

// The hub is the one manager a part may make: the first scene that wants it brings it.
void StartupAnalytics::Wire() { sdk_.Hold(*this, SDKManager::Of(gameObject().world())); }

void StartupAnalytics::Awake() {
    Debug::Log("--------StartLoadingGame---------");
    sdk_->InitSDK();
}

void StartupAnalytics::Start() {
    DelayAction(0.1f, [this] { SendLaunchEvents(); });
}

void StartupAnalytics::SendLaunchEvents() {
    SDKManager& sdk = *sdk_;
    sdk.ReportGameEvent("af_open");
    auto* prefs = platform::Services::Current().preferences.get();
    if (!prefs || prefs->GetInt("IsNewPlayer", 0) <= 0) {
        sdk.ReportGameEvent("ge_New_Login");
        sdk.ReportGameEvent("af_Create_role");
        if (prefs) {
            prefs->SetInt("IsNewPlayer", 1);
            ProfileChange::Written();
        }
    }
    sdk.ReportGameEvent("af_Login");
    sdk.ReportGameEvent("af_RoleLogin");
}

}  // namespace td
