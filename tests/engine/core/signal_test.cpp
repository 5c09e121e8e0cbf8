// Signals: slots run in connection order, one slot can be disconnected (also from inside a slot
// while the signal is raised), and a slot connected while raised first hears the next one.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/signal.h"

namespace td {
namespace {

TEST(Signal, SlotsRunInOrderAndOneCanBeDisconnected) {
    Signal<int> s;
    std::string heard;
    const SignalConnection a = s.Connect([&](int v) { heard += "a" + std::to_string(v); });
    const SignalConnection b = s.Connect([&](int v) { heard += "b" + std::to_string(v); });
    s.Connect([&](int v) { heard += "c" + std::to_string(v); });
    EXPECT_NE(a, b);
    s.Emit(1);
    EXPECT_EQ(heard, "a1b1c1");
    s.Disconnect(b);
    s.Disconnect(b);  // twice is harmless
    s.Disconnect(0);
    heard.clear();
    s.Emit(2);
    EXPECT_EQ(heard, "a2c2");
    EXPECT_EQ(s.size(), 2u);
}

TEST(Signal, DisconnectingWhileRaisedAndConnectingWhileRaised) {
    Signal<> s;
    std::string heard;
    SignalConnection self = 0, later = 0;
    self = s.Connect([&] {
        heard += "once ";
        s.Disconnect(self);
        s.Disconnect(later);  // a slot further on, not called this time either
        s.Connect([&] { heard += "new "; });
    });
    later = s.Connect([&] { heard += "later "; });
    s.Connect([&] { heard += "last "; });
    s.Emit();
    EXPECT_EQ(heard, "once last ");
    heard.clear();
    s.Emit();
    EXPECT_EQ(heard, "last new ");
    EXPECT_EQ(s.size(), 2u);
}

}  // namespace
}  // namespace td
