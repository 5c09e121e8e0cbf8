// The trusted clock against a little SNTP server on the loopback interface.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <thread>

#include "platform/sntp_clock.h"

namespace td::platform {
namespace {

using namespace std::chrono;

// Good is a proper answer. WrongOriginate echoes a request timestamp that does not match,
// Unsynchronised says the server has no valid time, and Silent counts the request but sends
// nothing.
enum class Reply { Good, WrongOriginate, Unsynchronised, Silent };

// Answers every request once with the given kind of reply, claiming it is `claimed`.
class LoopbackServer {
public:
    // The port is left at 0, so the system picks a free one and getsockname reads it back for
    // address(). The thread starts last because Serve uses the bound socket.
    LoopbackServer(Reply kind, system_clock::time_point claimed) : kind_(kind), claimed_(claimed) {
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    // The order matters: the thread must have ended before its descriptor is closed. It notices
    // the flag within one 20 ms poll.
    ~LoopbackServer() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    int requests() const { return requests_; }

private:
    void Serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            // The timeout lets the loop look at stop_ again when no request arrives.
            if (::poll(&p, 1, 20) <= 0) continue;
            std::array<uint8_t, 48> req{};
            sockaddr_in from{};
            socklen_t len = sizeof from;
            // An SNTP header is 48 bytes; anything shorter is dropped and not counted.
            if (::recvfrom(fd_, req.data(), req.size(), 0, reinterpret_cast<sockaddr*>(&from), &len) < 48) continue;
            ++requests_;
            if (kind_ == Reply::Silent) continue;
            std::array<uint8_t, 48> rep{};
            // In bits 0xE4 is 11 100 100 and 0x24 is 00 100 100: leap indicator, version 4, mode 4
            // for a server.
            rep[0] = kind_ == Reply::Unsynchronised ? 0xE4 : 0x24;  // leap 3 = unsynchronised; mode 4
            rep[1] = kind_ == Reply::Unsynchronised ? 0 : 2;
            // The request's transmit timestamp, bytes 40 to 47, comes back as the originate
            // timestamp in bytes 24 to 31. This is how a client matches an answer to its question.
            std::copy(req.begin() + 40, req.begin() + 48, rep.begin() + 24);
            if (kind_ == Reply::WrongOriginate) rep[31] ^= 0x55;
            // NTP counts seconds from 1900 and the system clock from 1970; the constant is the
            // distance between them.
            uint64_t secs = uint64_t(duration_cast<seconds>(claimed_.time_since_epoch()).count()) + 2208988800ull;
            // Writes the seconds, high byte first, as receive and transmit time. The fractions
            // stay zero, so the answer can be up to a second behind the claimed time.
            for (int at : {32, 40})
                for (int i = 0; i < 4; ++i) rep[at + i] = uint8_t(secs >> (24 - 8 * i));
            ::sendto(fd_, rep.data(), rep.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
        }
    }
    Reply kind_;
    system_clock::time_point claimed_;
    int fd_ = -1;
    uint16_t port_ = 0;
    // Both atomics are shared between the test's thread and the serving thread.
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::thread thread_;
};

// Tests the predicate about every 5 ms and once more after the limit, so a success during the last
// sleep still counts.
bool WaitFor(const std::function<bool()>& pred, milliseconds limit) {
    for (auto end = steady_clock::now() + limit; steady_clock::now() < end; std::this_thread::sleep_for(5ms))
        if (pred()) return true;
    return pred();
}

TEST(SntpClock, TakesTheServersTimeAndKeepsItRunning) {
    auto claimed = system_clock::now() + hours(24 * 400);  // the server lives a year ahead
    LoopbackServer server(Reply::Good, claimed);
    SntpClock clock({{server.address()}, milliseconds(500)});
    ASSERT_TRUE(WaitFor([&] { return clock.synced(); }, 5s));
    auto diff = duration_cast<seconds>(clock.UtcNow() - claimed).count();
    // The range allows for the dropped fraction of a second on one side and for the time spent
    // waiting on the other.
    EXPECT_GE(diff, -2);
    EXPECT_LE(diff, 3);
}

TEST(SntpClock, IgnoresBadAnswersAndFallsBackToTheSystemClock) {
    for (Reply kind : {Reply::WrongOriginate, Reply::Unsynchronised, Reply::Silent}) {
        LoopbackServer server(kind, system_clock::now() + hours(24 * 400));
        SntpClock clock({{server.address()}, milliseconds(150)});
        ASSERT_TRUE(WaitFor([&] { return server.requests() > 0; }, 5s));
        // Longer than the 150 ms given to the clock, so a wrongly accepted answer would have shown
        // by now.
        std::this_thread::sleep_for(250ms);
        EXPECT_FALSE(clock.synced()) << int(kind);
        EXPECT_LE(std::abs(duration_cast<seconds>(clock.UtcNow() - system_clock::now()).count()), 1) << int(kind);
    }
}

TEST(SntpClock, NeverWaitsOnTheCaller) {
    LoopbackServer server(Reply::Silent, system_clock::now());
    auto before = steady_clock::now();
    // Names under .invalid never resolve and the server never answers. Waiting for the 1000 ms
    // given here would break the 200 ms bound.
    SntpClock clock({{"no-such-host.invalid", server.address()}, milliseconds(1000)});
    clock.UtcNow();
    EXPECT_LT(steady_clock::now() - before, 200ms);
}

}  // namespace
}  // namespace td::platform
