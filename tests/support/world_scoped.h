// Checks that a piece of class-wide state belongs to the world it was set in: another world does
// not see it, its own world keeps it while another comes and goes, and it is gone with its world.
#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include "engine/core/world.h"

namespace td::testing {

struct WorldScopedCase {
    const char* name;
    void (*set)(World& world);  // sets the state in `world`, the current one
    bool (*seen)();             // whether the current world has it
};

inline std::ostream& operator<<(std::ostream& os, const WorldScopedCase& c) { return os << c.name; }

inline void ExpectWorldScoped(const WorldScopedCase& c) {
    {
        World first;
        ASSERT_FALSE(c.seen()) << "a new world starts without it";
        c.set(first);
        ASSERT_TRUE(c.seen());
        {
            World second;
            EXPECT_FALSE(c.seen()) << "another world does not see it";
            c.set(second);
            EXPECT_TRUE(c.seen());
        }
        EXPECT_FALSE(c.seen()) << "with no world there is nothing to see";
        first.Step(0.f);  // makes the first world current again
        EXPECT_TRUE(c.seen()) << "the other world's end left this one's alone";
    }
    World next;
    EXPECT_FALSE(c.seen()) << "it went with its world";
}

}  // namespace td::testing
