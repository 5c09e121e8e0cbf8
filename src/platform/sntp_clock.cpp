/*
 * Asks SNTP servers for the time on a detached thread and runs on from the answer by the steady
 * clock. The constructor calls Refresh, whose thread tries the servers in order through Ask and
 * stores the first accepted answer with a steady-clock anchor. UtcNow adds the time since that
 * anchor, or falls back to the system clock before the first answer. Both sides meet in State,
 * which is shared so that the thread can outlive the clock object.
 */
#include "platform/sntp_clock.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

namespace td::platform {

namespace {

using Clock = std::chrono::system_clock;
using Steady = std::chrono::steady_clock;

// Seconds between the NTP epoch (1900) and the Unix epoch (1970).
constexpr uint64_t kNtpToUnix = 2208988800ull;

uint64_t ReadBE64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
    return v;
}

void WriteBE64(uint8_t* p, uint64_t v) {
    for (int i = 7; i >= 0; --i) {
        p[i] = uint8_t(v & 0xff);
        v >>= 8;
    }
}

// NTP time is 32 bits of seconds and 32 bits of binary fraction: half a second, 500000000 ns,
// becomes 0x80000000. The nanoseconds are below 2^30, so the shift by 32 fits in 64 bits.
uint64_t ToNtp(Clock::time_point t) {
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
    uint64_t secs = uint64_t(ns / 1000000000) + kNtpToUnix;
    uint64_t frac = (uint64_t(ns % 1000000000) << 32) / 1000000000u;
    return (secs << 32) | frac;
}

Clock::time_point FromNtp(uint64_t ntp) {
    uint64_t secs = ntp >> 32;
    uint64_t frac = ntp & 0xffffffffu;
    auto ns = std::chrono::nanoseconds(int64_t((secs - kNtpToUnix) * 1000000000ull + ((frac * 1000000000ull) >> 32)));
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(ns));
}

// One SNTP exchange. Answers that do not echo our request, come from an unsynchronised server or
// are not server replies are ignored: they may be stray or forged packets.
std::optional<Clock::time_point> Ask(const std::string& server, std::chrono::milliseconds timeout,
                                     const std::atomic<bool>& stop) {
    std::string host = server, port = "123";
    // Only a lone colon separates a port: "host:1123" is split, while an IPv6 address such as
    // "::1" has several and is passed on whole.
    if (auto colon = server.rfind(':'); colon != std::string::npos && server.find(':') == colon) {
        host = server.substr(0, colon);
        port = server.substr(colon + 1);
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0 || !found) return std::nullopt;
    std::optional<Clock::time_point> result;
    for (addrinfo* a = found; a && !result && !stop; a = a->ai_next) {
        int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        // Connecting a UDP socket sends nothing; it fixes the peer, so recv takes datagrams from
        // that address only.
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            std::array<uint8_t, 48> request{};
            request[0] = 0x23;  // no leap warning, version 4, client
            Clock::time_point sent = Clock::now();
            Steady::time_point sentSteady = Steady::now();
            uint64_t stamp = ToNtp(sent);
            // A server copies this transmit stamp into bytes 24 to 31 of its reply, where it is
            // compared to match the reply to this request.
            WriteBE64(&request[40], stamp);
            if (::send(fd, request.data(), request.size(), 0) == ssize_t(request.size())) {
                auto deadline = sentSteady + timeout;
                while (!result && !stop) {
                    // The remaining time is worked out anew on each pass, so ignored packets
                    // cannot extend the wait. Each address gets its own deadline.
                    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now());
                    if (left.count() <= 0) break;
                    pollfd p{fd, POLLIN, 0};
                    if (::poll(&p, 1, int(left.count())) <= 0) break;
                    std::array<uint8_t, 68> reply{};
                    ssize_t n = ::recv(fd, reply.data(), reply.size(), 0);
                    if (n < 48) continue;
                    int mode = reply[0] & 0x7, leap = reply[0] >> 6, stratum = reply[1];
                    uint64_t originate = ReadBE64(&reply[24]);
                    uint64_t received = ReadBE64(&reply[32]);
                    uint64_t transmit = ReadBE64(&reply[40]);
                    // Mode 4 is a server reply, leap 3 means unsynchronised, and valid strata run
                    // from 1 to 15. A rejected packet does not end the wait; a good one may still
                    // follow.
                    if (mode != 4 || leap == 3 || stratum < 1 || stratum > 15) continue;
                    if (originate != stamp || transmit == 0 || received == 0) continue;
                    // Offset by the usual formula; our own clock cancels out of the result.
                    auto t0 = sent;
                    // The end time comes from the steady clock, so a system clock change during
                    // the exchange has no effect.
                    auto t3 = sent + std::chrono::duration_cast<Clock::duration>(Steady::now() - sentSteady);
                    // With sent at 100.0 s, both server stamps at 160.05 and 0.1 s elapsed, t3 is
                    // 100.1, the offset is (60.05 + 59.95) / 2 = 60 and the result is 160.1.
                    auto offset = ((FromNtp(received) - t0) + (FromNtp(transmit) - t3)) / 2;
                    result = t3 + offset;
                }
            }
        }
        ::close(fd);
    }
    ::freeaddrinfo(found);
    return result;
}

}  // namespace

// The mutex guards synced, serverTime and anchor, which must change together; running and stop are
// atomics used without it.
struct SntpClock::State {
    std::mutex mutex;
    bool synced = false;
    Clock::time_point serverTime;  // trusted time at anchor
    Steady::time_point anchor;
    std::atomic<bool> running{false};
    std::atomic<bool> stop{false};
};

SntpClock::SntpClock(Options options) : state_(std::make_shared<State>()), options_(std::move(options)) { Refresh(); }

SntpClock::~SntpClock() {
    // The query thread owns its share of the state and ends on its own within the timeout.
    state_->stop = true;
}

void SntpClock::Refresh() {
    // Servers are tested first, because running must not be set when no thread will clear it. The
    // exchange lets one of several simultaneous callers start a query.
    if (options_.servers.empty() || state_->running.exchange(true)) return;
    // Captures copies and not this, since the clock may be destroyed while the thread runs.
    std::thread([state = state_, options = options_] {
        for (const std::string& server : options.servers) {
            if (state->stop) break;
            // The lock is taken only after Ask returns, so UtcNow never waits on the network. If
            // every server fails, an earlier answer stays in use.
            if (auto t = Ask(server, options.timeout, state->stop)) {
                std::lock_guard<std::mutex> lock(state->mutex);
                state->synced = true;
                state->serverTime = *t;
                state->anchor = Steady::now();
                break;
            }
        }
        state->running = false;
    }).detach();
}

bool SntpClock::synced() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->synced;
}

Clock::time_point SntpClock::UtcNow() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (!state_->synced) return Clock::now();
    // With 12:00:00 stored and 90 steady seconds since the anchor, this gives 12:01:30.
    return state_->serverTime + std::chrono::duration_cast<Clock::duration>(Steady::now() - state_->anchor);
}

}  // namespace td::platform
