// A running match allocates nothing on the heap: ten cars driving, shooting and dying for 1200
// frames (20 s), headless and drawn, with the arena's health pickup drops (every ten seconds,
// from the pickup pool), wrecks (from the explosion pool) and kill-feed lines among them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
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
#include "ui/game_panel.h"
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

int CarsAlive(World& w) {
    int n = 0;
    for (const GameCarData& c : w.GetService<GameManager>()->match.carsInGame)
        if (c.controller) ++n;
    return n;
}

struct Fight {
    int seed;
    int frames;
    int pickupDrops;   // one every ten seconds
    int mostCarsLeft;  // after the frames: fewer than ten means wrecks among them
};
// A seed whose fight loses several cars in 1200 frames while the player drives on.
constexpr Fight kFightWithWrecks{13, 1200, 2, 7};

// Builds the game scene, starts a match the autopilot plays, then counts what the frames of the
// fight allocate.
void ExpectSteadyFightAllocatesNothing(testing::HeadlessWorld& hw, const Fight& fight) {
    const GameSceneData data = GameSceneData::Load();
    hw.BuildScene([&](World& w) { BuildGameScene(w, data); });
    hw.Create("Autopilot").AddComponent<CarAutopilot>();
    hw.StepSeconds(1.0);
    Random::InitState(fight.seed);
    hw.world().GetService<GameManager>()->menuPanel->battle->ButtonStartGame();
    hw.StepSeconds(8.0);  // the countdown, then the first seconds of the fight
    ASSERT_EQ(CarsAlive(hw.world()), 10) << "ten cars in the fight";

    int frames = 0, framesThatAllocated = 0, pickupFrames = 0;
    size_t allocations = 0, worst = 0, bulletsSeen = 0;
    for (; frames < fight.frames; ++frames) {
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
    EXPECT_GE(CarsAlive(hw.world()), 2) << "the match was still running";
    EXPECT_LE(CarsAlive(hw.world()), fight.mostCarsLeft) << "cars died and left their wrecks in these frames";
    EXPECT_EQ(pickupFrames, fight.pickupDrops) << "pickups drop every ten seconds";
    EXPECT_EQ(allocations, 0u) << framesThatAllocated << " of " << frames << " frames allocated, at most " << worst;
}

TEST(MatchFrameAllocations, ASteadyMatchFrameAllocatesNothing) {
    testing::HeadlessWorld hw;
    ExpectSteadyFightAllocatesNothing(hw, kFightWithWrecks);
}

// A headless world that also draws, through SDL's offscreen driver into a 640x360 target.
class DrawnMatch {
public:
    DrawnMatch() {
        if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        window_ = Window::Open({"test", 640, 360, false, true}, &error_);
        if (!window_) return;
        auto renderer = Renderer::Create(&error_);
        if (!renderer) return;
        if (!renderer->UseOffscreenTarget(640, 360)) {
            error_ = "no offscreen target";
            return;
        }
        renderer_ = renderer.get();
        world_.emplace();
        Screen::SetSize(640, 360);
        world_->world().AddSystem(std::move(renderer));
    }
    ~DrawnMatch() {
        if (world_) world_->world().RemoveSystem(renderer_);
    }
    bool windowed() const { return window_ != nullptr; }
    bool ready() const { return renderer_ != nullptr; }
    const std::string& error() const { return error_; }
    testing::HeadlessWorld& hw() { return *world_; }
    Renderer& renderer() { return *renderer_; }

private:
    std::string error_;
    std::unique_ptr<Window> window_;
    Renderer* renderer_ = nullptr;
    std::optional<testing::HeadlessWorld> world_;
};

// The same fight drawn: 3D pass, shadows, particles, skid marks, the bars over the cars and the
// match panel.
TEST(MatchFrameAllocations, ARenderedMatchFrameAllocatesNothing) {
    DrawnMatch drawn;
    if (!drawn.windowed()) GTEST_SKIP() << "no GL context on this machine: " << drawn.error();
    ASSERT_TRUE(drawn.ready()) << drawn.error();
    ExpectSteadyFightAllocatesNothing(drawn.hw(), kFightWithWrecks);
    EXPECT_GT(drawn.renderer().drawCalls(), 10) << "the match was drawn";
}

// Names outside ASCII or longer than a short string's room, shown on the feed for the first
// time in a drawn match frame: their glyphs and their room were made while the match loaded.
TEST(MatchFrameAllocations, TheFirstKillLineOfAnyNameAllocatesNothing) {
    DrawnMatch drawn;
    if (!drawn.windowed()) GTEST_SKIP() << "no GL context on this machine: " << drawn.error();
    ASSERT_TRUE(drawn.ready()) << drawn.error();
    testing::HeadlessWorld& hw = drawn.hw();
    const GameSceneData data = GameSceneData::Load();
    hw.BuildScene([&](World& w) { BuildGameScene(w, data); });
    hw.Create("Autopilot").AddComponent<CarAutopilot>();
    hw.StepSeconds(1.0);
    Random::InitState(5);
    GameManager* gm = hw.world().GetService<GameManager>();
    gm->menuPanel->battle->ButtonStartGame();
    const char* const names[] = {"Zoë Ångström", "Bartholomew the Third", "Łukasz-Þórsdóttir Øberg", "Ваня", "Ελένη"};
    std::vector<GameCarData>& cars = gm->match.carsInGame;
    ASSERT_GE(cars.size(), std::size(names));
    for (size_t i = 0; i < std::size(names); ++i) cars[i].gameCarName = names[i];
    hw.StepSeconds(8.0);  // the countdown, then the first seconds of the fight
    ASSERT_EQ(gm->match.mGameState, E_GameState::RunGame);
    const std::pair<size_t, size_t> kills[] = {{0, 1}, {2, 3}, {4, 0}, {1, 2}, {3, 4}};
    for (const auto& [killer, killed] : kills) {
        SCOPED_TRACE(std::string(names[killer]) + " killed " + names[killed]);
        if (RecordingAudioBackend* sounds = AudioEngine::recording()) sounds->ClearPlayed();
        testing::AllocationCounter counter;
        gm->gamePanel->ShowKillLine(cars[killer].gameCarName, cars[killed].gameCarName);
        hw.StepFrame();
        EXPECT_EQ(counter.count(), 0u);
    }
    EXPECT_EQ(gm->gamePanel->currentKillRecords.size(), std::size(kills)) << "every line shows";
}

}  // namespace
}  // namespace td
