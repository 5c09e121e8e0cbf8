/*
 * Checks that haptics can be called at any time, and that callers reach the installed
 * implementation through the shared services. The SDL version is run before, during and after the
 * life of SDL's controller subsystem; the fake records impacts in order.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "platform/sdl_haptics.h"
#include "platform/services.h"
#include "support/fake_haptics.h"

namespace td {
namespace {

TEST(SdlHapticsTest, NothingHappensWithoutPadsOrWithoutSdl) {
    platform::SdlHaptics h;
    h.LightImpact();  // SDL not started: no crash, nothing rumbled
    h.HeavyImpact();
    EXPECT_EQ(h.lastRumbled(), 0);

    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    // A developer's machine may have a real pad attached, so the zero count is checked just when
    // there is none.
    if (SDL_NumJoysticks() == 0) {
        h.LightImpact();
        EXPECT_EQ(h.lastRumbled(), 0);
    }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    h.HeavyImpact();  // handles from before the shutdown are not touched
    EXPECT_EQ(h.lastRumbled(), 0);
}

TEST(FakeHapticsTest, RecordsImpactsInOrderThroughTheServices) {
    platform::Services services;
    auto fake = std::make_unique<testing::FakeHaptics>();
    testing::FakeHaptics* f = fake.get();
    services.haptics = std::move(fake);
    platform::Services::Install(std::move(services));
    platform::Services::Current().haptics->LightImpact();
    platform::Services::Current().haptics->HeavyImpact();
    platform::Services::Current().haptics->LightImpact();
    EXPECT_EQ(f->calls, (std::vector<std::string>{"light", "heavy", "light"}));
    EXPECT_EQ(f->Count("light"), 2);
    // Removes the fake so that later tests do not inherit it; f must not be used after this.
    platform::Services::Reset();
}

}  // namespace
}  // namespace td
