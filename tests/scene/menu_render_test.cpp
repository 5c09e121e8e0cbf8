// The main menu drawn for real (SDL's offscreen driver): what one of its frames costs the GPU.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/render/renderer.h"
#include "engine/render/scenario.h"
#include "engine/render/screen.h"
#include "engine/render/window.h"
#include "engine/ui/ui_system.h"
#include "scene/game_scene.h"
#include "scene/panels_scene.h"
#include "support/headless_world.h"

namespace td {
namespace {

TEST(MenuRender, TheMenuFrameDrawsItsUIInAFewCalls) {
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string error;
    auto window = Window::Open({"test", 1280, 720, false, true}, &error);
    if (!window) GTEST_SKIP() << "no GL context on this machine: " << error;
    auto r = Renderer::Create(&error);
    ASSERT_TRUE(r) << error;
    ASSERT_TRUE(r->UseOffscreenTarget(1280, 720));
    Renderer* renderer = r.get();
    RegisterPanelScenarios();
    const Scenario* menu = Scenarios::Find("menu");
    ASSERT_NE(menu, nullptr);
    {
        testing::HeadlessWorld hw;
        Screen::SetSize(1280, 720);
        hw.world().AddSystem(std::move(r));
        {
            World::LifecycleBatch batch(hw.world());
            menu->build(hw.world());
        }
        hw.StepFrames(menu->defaultFrames);
        UISystem* ui = hw.world().GetSystem<UISystem>();
        ASSERT_NE(ui, nullptr);
        EXPECT_GT(ui->drawList().commands.size(), 40u) << "the menu mixes sprites and text of many sizes";
        EXPECT_GE(ui->lastDrawCalls(), 1);
        EXPECT_LE(ui->lastDrawCalls(), 40);
        hw.world().RemoveSystem(renderer);
    }
}

// What the loading screen prepares: the menu's first frame after the scene is built sends no
// mesh and no whole atlas page to the GPU (the warm-up at the end of the load did). Texts the
// panels write in their Start arrive with that frame, so their new glyphs still go up, each
// as its own small rectangle.
TEST(MenuRender, TheFirstFrameAfterLoadingUploadsNothing) {
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string error;
    auto window = Window::Open({"test", 640, 360, false, true}, &error);
    if (!window) GTEST_SKIP() << "no GL context on this machine: " << error;
    auto r = Renderer::Create(&error);
    ASSERT_TRUE(r) << error;
    ASSERT_TRUE(r->UseOffscreenTarget(640, 360));
    Renderer* renderer = r.get();
    {
        testing::HeadlessWorld hw;
        Screen::SetSize(640, 360);
        hw.world().AddSystem(std::move(r));
        const GameSceneData data = GameSceneData::Load();
        hw.BuildScene([&](World& w) { BuildGameScene(w, data); });
        UISystem* ui = hw.world().GetSystem<UISystem>();
        ASSERT_NE(ui, nullptr);
        const int pages = ui->wholePageUploads();
        EXPECT_GT(pages, 0) << "the atlas went up while loading";
        hw.StepFrame();
        EXPECT_GT(renderer->drawCalls(), 10) << "the menu was drawn";
        EXPECT_EQ(renderer->stats().meshUploads, 0);
        EXPECT_EQ(ui->wholePageUploads(), pages);
        hw.world().RemoveSystem(renderer);
    }
}

// A still menu is copied from the picture kept of it, the parts of the UI that move (today's
// pulsing gift frame) drawn again over it: every frame is the one drawn afresh, pixel for pixel.
TEST(MenuRender, KeptMenuFramesAreTheFramesDrawnAfresh) {
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string error;
    auto window = Window::Open({"test", 640, 360, false, true}, &error);
    if (!window) GTEST_SKIP() << "no GL context on this machine: " << error;
    std::vector<std::vector<unsigned char>> pictures[2];
    int kept = 0, partial = 0;
    for (int keep = 0; keep < 2; ++keep) {
        auto r = Renderer::Create(&error);
        ASSERT_TRUE(r) << error;
        ASSERT_TRUE(r->UseOffscreenTarget(640, 360));
        r->keepStillFrames = keep != 0;
        Renderer* renderer = r.get();
        testing::HeadlessWorld hw;
        Screen::SetSize(640, 360);
        hw.world().AddSystem(std::move(r));
        const GameSceneData data = GameSceneData::Load();
        hw.BuildScene([&](World& w) { BuildGameScene(w, data); });
        for (int frame = 1; frame <= 40; ++frame) {
            hw.StepFrame();
            if (keep) {
                kept += renderer->stats().kept;
                partial += renderer->stats().overlayPartial;
            }
            if (frame % 4) continue;
            int w = 0, h = 0;
            pictures[keep].emplace_back();
            ASSERT_TRUE(renderer->ReadPixels(pictures[keep].back(), w, h));
        }
        hw.world().RemoveSystem(renderer);
    }
    EXPECT_GT(kept, 30) << "the menu stood still";
    EXPECT_GT(partial, 0) << "and part of its UI moved";
    ASSERT_EQ(pictures[0].size(), pictures[1].size());
    for (size_t i = 0; i < pictures[0].size(); ++i)
        EXPECT_TRUE(pictures[0][i] == pictures[1][i]) << "frame " << (i + 1) * 4;
}

}  // namespace
}  // namespace td
