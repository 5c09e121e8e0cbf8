// The main menu drawn for real (SDL's offscreen driver): what one of its frames costs the GPU.
#include <gtest/gtest.h>

#include <cstdlib>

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

}  // namespace
}  // namespace td
