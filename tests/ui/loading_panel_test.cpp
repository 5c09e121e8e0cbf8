// The loading bar: creep, follow and finish against loads of different speeds; the game scene
// only comes in at 100; a failed load shows its reason and ends the program with 1.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "engine/app/application.h"
#include "engine/core/json_data.h"
#include "engine/core/scene_manager.h"
#include "scene/start_scene.h"
#include "support/headless_world.h"
#include "ui/loading_panel.h"

namespace td {
namespace {

using testing::HeadlessWorld;

struct LoadingFixture {
    HeadlessWorld hw;
    LoadingPanel* panel = nullptr;
    bool gameBuilt = false;
    int shownWhenBuilt = -1;
    int lastShown = 0;
    // The slow load reports `reported` until `release` is set.
    std::atomic<float> reported{0.f};
    std::atomic<bool> release{false};

    ~LoadingFixture() {
        release = true;
        SceneManager::Reset();
    }

    void RegisterGame(bool slow, bool fails = false) {
        SceneBuilder b;
        if (slow || fails)
            b.prepare = [this, fails](const std::function<void(float)>& progress) -> std::shared_ptr<void> {
                if (fails) throw DataError("data/arenas/snow.json: spawnPoints: expected at least 12 points");
                while (!release) {
                    progress(reported.load());
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                return nullptr;
            };
        b.build = [this](World& w, std::shared_ptr<void>) {
            gameBuilt = true;
            shownWhenBuilt = lastShown;
            w.CreateGameObject("GameRoot");
        };
        SceneManager::Register(LoadingPanel::kSceneName, b);
    }
    void Start() {
        hw.BuildScene([this](World& w) { panel = &BuildLoadingScreen(w); });
    }
    // Frames of 0.02 s, so each 0.08 s creep step is four whole frames.
    static constexpr double kFrame = 0.02;
    void Frame() {
        if (!gameBuilt) lastShown = panel->displayProgress;
        hw.StepFrame(float(kFrame));
    }
    void Seconds(double s) {
        const int frames = int(s / kFrame + 0.5);
        for (int i = 0; i < frames && !gameBuilt; ++i) Frame();
    }
    // Steps frames until the load's own thread has caught up with what it was told to report.
    void WaitForProgress(float atLeast) {
        for (int i = 0; i < 2000 && panel->async && panel->async->progress() < atLeast; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

TEST(LoadingPanel, ALoadReadyAtOnceSkipsCreepAndFollowAndFinishesOnePercentPerFrame) {
    LoadingFixture f;
    f.RegisterGame(false);
    f.Start();
    std::vector<int> shown;
    for (int i = 0; i < 400 && !f.gameBuilt; ++i) {
        f.Frame();
        if (!f.gameBuilt) shown.push_back(f.panel->displayProgress);
    }
    ASSERT_TRUE(f.gameBuilt);
    EXPECT_EQ(f.shownWhenBuilt, 100);
    // From the first step on, every frame adds exactly one percent (a creep would add one per 0.08 s).
    size_t first = 0;
    while (first < shown.size() && shown[first] == 0) ++first;
    ASSERT_LT(first, shown.size());
    EXPECT_LE(first, size_t(8));  // the 0.1 s wait
    // (The frame the bar starts also runs the end-of-frame wait, so it may show two.)
    EXPECT_LE(shown[first], 2);
    for (size_t i = first + 1; i < shown.size(); ++i) EXPECT_EQ(shown[i] - shown[i - 1], 1) << "frame " << i;
    EXPECT_EQ(shown.back(), 100);
}

TEST(LoadingPanel, TheFinishTakesItsTimeAtTenFramesASecond) {
    LoadingFixture f;
    f.RegisterGame(false);
    f.Start();
    int frames = 0;
    for (; frames < 400 && !f.gameBuilt; ++frames) {
        if (!f.gameBuilt) f.lastShown = f.panel->displayProgress;
        f.hw.StepFrame(0.1f);
    }
    ASSERT_TRUE(f.gameBuilt);
    EXPECT_EQ(f.shownWhenBuilt, 100);
    // 100 steps of 1/60 s are 1.7 s: about 17 frames of 0.1 s, not 100.
    EXPECT_LE(frames, 24);
    EXPECT_GE(frames, 16);
}

TEST(LoadingPanel, ASlowLoadCreepsToSixtyFollowsToEightyNineThenFinishes) {
    LoadingFixture f;
    f.RegisterGame(true);
    f.Start();
    f.Seconds(0.1 + 2.4 - 0.01);
    EXPECT_EQ(f.panel->displayProgress, 30);  // one percent per 0.08 s
    f.Seconds(2.4);
    EXPECT_EQ(f.panel->displayProgress, 60);
    f.Seconds(1.0);
    EXPECT_EQ(f.panel->displayProgress, 60) << "a stalled load holds the bar";

    struct Step {
        float reported;  // what the load says (0 … 1; the operation shows 0.9 of it)
        int bar;         // where the bar settles
    };
    for (const Step& s : {Step{0.5f, 60}, Step{0.8f, 72}, Step{0.99f, 89}}) {
        f.reported = s.reported;
        f.WaitForProgress(0.9f * s.reported - 0.001f);
        f.Seconds(1.0);
        EXPECT_EQ(f.panel->displayProgress, s.bar) << "reported " << s.reported;
        EXPECT_FALSE(f.gameBuilt);
    }
    f.release = true;
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         !f.gameBuilt && std::chrono::steady_clock::now() < end;) {
        f.Frame();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(f.gameBuilt);
    EXPECT_EQ(f.shownWhenBuilt, 100);
}

TEST(LoadingPanel, AFailedLoadShowsItsReasonAndClosingEndsWithOne) {
    LoadingFixture f;
    f.RegisterGame(false, true);
    f.Start();
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         !f.panel->failed() && std::chrono::steady_clock::now() < end;) {
        f.Frame();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(f.panel->failed());
    EXPECT_FALSE(f.gameBuilt);
    EXPECT_EQ(f.panel->errorText(), "data/arenas/snow.json: spawnPoints: expected at least 12 points");
    EXPECT_TRUE(f.panel->errorPanel->activeSelf());
    EXPECT_FALSE(f.panel->loadingGroup->activeSelf());
    EXPECT_FALSE(Application::quitRequested()) << "the player reads the line first";
    f.panel->ButtonCloseError();
    EXPECT_TRUE(Application::quitRequested());
    EXPECT_EQ(Application::exitCode(), 1);
}

}  // namespace
}  // namespace td
