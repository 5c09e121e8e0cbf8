#include "scene/trusted_clock_setup.h"

#include "engine/app/application.h"
#include "engine/core/json_data.h"
#include "platform/services.h"
#include "platform/sntp_clock.h"

namespace td {

void InstallTrustedClock() {
    auto& services = platform::Services::Current();
    if (services.clock || Application::isHeadless()) return;
    DataNode clock = DataFiles::Load("settings.json")["trustedClock"];
    platform::SntpClock::Options options;
    if (clock.Exists()) {
        DataNode servers = clock["servers"];
        for (size_t i = 0; i < servers.Size(); ++i) options.servers.push_back(servers[i].String());
        int timeout = clock["timeoutMs"].Int(1500);
        if (timeout < 50 || timeout > 10000) clock["timeoutMs"].Fail("expected 50 … 10000 milliseconds");
        options.timeout = std::chrono::milliseconds(timeout);
    }
    services.clock = std::make_unique<platform::SntpClock>(std::move(options));
}

}  // namespace td
