#include "scene/trusted_clock_setup.h"

#include "engine/app/application.h"
#include "engine/core/json_data.h"
#include "platform/services.h"
#include "platform/sntp_clock.h"

namespace td {

void InstallTrustedClock() {
    auto& services = platform::Services::Current();
    if (services.clock) return;
    // Read and checked in every mode, so a fault in the file shows in a headless run too.
    DataNode clock = DataFiles::Load("settings.json")["trustedClock"];
    platform::SntpClock::Options options;
    if (clock.Exists()) {
        DataNode servers = clock["servers"];
        if (servers.Size() == 0) servers.Fail("must list at least one time server");
        for (size_t i = 0; i < servers.Size(); ++i) {
            std::string host = servers[i].String();
            if (host.empty() || host.find_first_of(" \t\r\n") != std::string::npos)
                servers[i].Fail("expected a host name");
            for (const std::string& earlier : options.servers)
                if (earlier == host) servers[i].Fail("\"" + host + "\" is listed twice");
            options.servers.push_back(std::move(host));
        }
        int timeout = clock["timeoutMs"].Int(1500);
        if (timeout < 50 || timeout > 10000) clock["timeoutMs"].Fail("expected 50 … 10000 milliseconds");
        options.timeout = std::chrono::milliseconds(timeout);
    }
    if (Application::isHeadless()) return;  // headless runs keep the system clock
#ifndef __EMSCRIPTEN__  // a page can reach no time server; the browser's clock serves
    services.clock = std::make_unique<platform::SntpClock>(std::move(options));
#endif
}

}  // namespace td
