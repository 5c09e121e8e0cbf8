// A trusted wall clock from SNTP servers. The query runs on its own thread, so no frame ever waits
// on the network; until an answer arrives (or when every server fails) UtcNow is the system's UTC
// clock. Once answered, time runs on from the server's answer by the monotonic clock, so winding
// the system clock does not move it.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/trusted_clock.h"

namespace td::platform {

class SntpClock : public TrustedClock {
public:
    struct Options {
        std::vector<std::string> servers;  // "host" or "host:port"
        std::chrono::milliseconds timeout{1500};
    };

    explicit SntpClock(Options options);
    ~SntpClock() override;
    SntpClock(const SntpClock&) = delete;
    SntpClock& operator=(const SntpClock&) = delete;

    std::chrono::system_clock::time_point UtcNow() override;

    // True once a server has answered.
    bool synced() const;
    // Asks again in the background (no-op while a query is running).
    void Refresh();

    struct State;

private:
    std::shared_ptr<State> state_;
    Options options_;
};

}  // namespace td::platform
