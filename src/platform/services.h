// The narrow doors to the outside world. The app installs the real ones, tests install fakes.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "platform/browser.h"
#include "platform/haptics.h"
#include "platform/outside_services.h"
#include "platform/preference_store.h"
#include "platform/trusted_clock.h"

namespace td::platform {

// platform/ knows nothing of the engine, so its few log lines go through this sink, which the
// app points at the engine log. Level: 0 info, 1 warning, 2 error.
using LogSink = std::function<void(int level, std::string_view text)>;
void SetLogSink(LogSink sink);
void Log(int level, std::string_view text);

struct Services {
    std::unique_ptr<PreferenceStore> preferences;
    std::unique_ptr<Haptics> haptics;
    std::unique_ptr<TrustedClock> clock;
    std::unique_ptr<Browser> browser;
    std::unique_ptr<AnalyticsService> analytics;
    std::unique_ptr<AttributionService> attribution;
    std::unique_ptr<SocialService> social;
    std::unique_ptr<DeviceInfo> device;

    // The installed set. Empty members mean "not available"; callers test before use.
    static Services& Current();
    static void Install(Services services);
    static void Reset();
};

}  // namespace td::platform
