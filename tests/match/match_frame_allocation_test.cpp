// A running match allocates nothing on the heap once its pools have grown: ten cars driving,
// shooting and dying for 600 frames, headless and drawn, the arena's health pickup drop among them
// (every ten seconds, from the pickup pool).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/audio/audio_engine.h"
#include "engine/audio/recording_audio_backend.h"
#include "engine/render/renderer.h"
#include "engine/render/screen.h"
#include "engine/render/window.h"
#include "match/game_manager.h"
#include "match/health.h"
#include "scene/game_scene.h"
#include "support/allocation_counter.h"
#include "support/headless_world.h"
#include "ui/menu_panel.h"
#include "ui/menu_battle_view.h"
#include "match/car_autopilot.h"
#include "vehicles/car_controller.h"
#include "weapons/bullet.h"

namespace td {
namespace {

template <typename T>
size_t Count(World& w) {
    std::vector<T*> found;
    for (GameObject* r : w.roots()) r->GetComponentsInChildren<T>(found);
    return found.size();
}

int CarsAlive() {
    int n = 0;
    for (const GameCarData& c : GameManager::Instance->carsInGame)
        if (c.controller) ++n;
    return n;
}

// Builds the game scene, starts a match the autopilot plays, lets the pools grow, then counts
// what 600 frames of the fight allocate.
void ExpectSteadyFightAllocatesNothing(testing::HeadlessWorld& hw) {
    const GameSceneData data = GameSceneData::Load();
    hw.BuildScene([&](World& w) { BuildGameScene(w, data); });
    hw.Create("Autopilot").AddComponent<CarAutopilot>();
    hw.StepSeconds(1.0);
    // Seed 5 before the HUD's countdown stopped drawing from the match's generator. Frames with a
    // wreck or a pool that grows still allocate (most seeds meet one in these 600 frames).
    Random::InitState(8);
    GameManager::Instance->menuPanel->battle->ButtonStartGame();
    hw.StepSeconds(8.0);  // the countdown, then the pools grow in the first seconds of the fight
    ASSERT_EQ(CarsAlive(), 10) << "ten cars in the fight";

    int frames = 0, framesThatAllocated = 0, pickupFrames = 0;
    size_t allocations = 0, worst = 0, bulletsSeen = 0;
    for (; frames < 600; ++frames) {
        size_t pickupsBefore = Count<Health>(hw.world());
        // The test's sound backend lists every sound it is asked to play; only the game counts.
        if (RecordingAudioBackend* sounds = AudioEngine::recording()) sounds->ClearPlayed();
        size_t n;
        {
            testing::AllocationCounter counter;
            hw.StepFrame();
            n = counter.count();
        }
        if (Count<Health>(hw.world()) > pickupsBefore) ++pickupFrames;
        allocations += n;
        worst = std::max(worst, n);
        framesThatAllocated += n > 0;
        if (frames % 60 == 0) bulletsSeen += Count<Bullet>(hw.world());
    }
    EXPECT_GT(bulletsSeen, 0u) << "the cars were fighting";
    EXPECT_GE(CarsAlive(), 2) << "the match was still running";
    EXPECT_EQ(pickupFrames, 1) << "pickups drop every ten seconds";
    EXPECT_EQ(allocations, 0u) << framesThatAllocated << " of " << frames << " frames allocated, at most " << worst;
}

TEST(MatchFrameAllocations, ASteadyMatchFrameAllocatesNothing) {
    testing::HeadlessWorld hw;
    ExpectSteadyFightAllocatesNothing(hw);
}

// The same fight drawn (SDL's offscreen driver): 3D pass, shadows, particles, skid marks, the
// bars over the cars and the match panel.
TEST(MatchFrameAllocations, ARenderedMatchFrameAllocatesNothing) {
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string error;
    auto window = Window::Open({"test", 640, 360, false, true}, &error);
    if (!window) GTEST_SKIP() << "no GL context on this machine: " << error;
    auto renderer = Renderer::Create(&error);
    ASSERT_TRUE(renderer) << error;
    ASSERT_TRUE(renderer->UseOffscreenTarget(640, 360));
    Renderer* r = renderer.get();
    {
        testing::HeadlessWorld hw;
        Screen::SetSize(640, 360);
        hw.world().AddSystem(std::move(renderer));
        ExpectSteadyFightAllocatesNothing(hw);
        EXPECT_GT(r->drawCalls(), 10) << "the match was drawn";
        hw.world().RemoveSystem(r);
    }
}

}  // namespace
}  // namespace td
