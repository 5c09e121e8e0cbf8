// The narrow doors to the outside world. The app installs the real ones, tests install fakes.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "platform/preference_store.h"

namespace td::platform {

// platform/ knows nothing of the engine, so its few log lines go through this sink, which the
// app points at the engine log. Level: 0 info, 1 warning, 2 error.
using LogSink = std::function<void(int level, std::string_view text)>;
void SetLogSink(LogSink sink);
void Log(int level, std::string_view text);

struct Services {
    std::unique_ptr<PreferenceStore> preferences;

    // The installed set. Empty members mean "not available"; callers test before use.
    static Services& Current();
    static void Install(Services services);
    static void Reset();
};

}  // namespace td::platform
