// The UI pass on a real GL context (SDL's offscreen driver): what reaches the GPU when atlases
// change. Skips only when this machine cannot make a GL context at all.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/render/renderer.h"
#include "engine/render/screen.h"
#include "engine/render/window.h"
#include "engine/ui/ui.h"
#include "support/headless_world.h"

namespace td {
namespace {

using testing::HeadlessWorld;

TEST(TexturePageDirtyLog, TellsWhichRectanglesAnOlderCopyLacks) {
    struct Case {
        const char* name;
        int rects;        // rectangles marked after the copy was taken
        bool wholeAfter;  // the whole page marked after the copy
        bool partial;     // the copy can be brought up to date rectangle by rectangle
    };
    const Case cases[] = {
        {"up to date", 0, false, true},
        {"one new glyph", 1, false, true},
        {"a screenful of glyphs", 40, false, true},
        {"more than the log keeps", 65, false, false},
        {"whole page redrawn", 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UITexturePage page(256, 128);
        page.MarkDirty(0, 0, 8, 8);
        const uint64_t copy = page.version();
        if (c.wholeAfter) page.MarkDirty();
        for (int i = 0; i < c.rects; ++i) page.MarkDirty(i % 200, 4, 10, 300);  // clipped to the page
        int seen = 0;
        bool fits = true;
        const bool partial = page.ForEachDirtySince(copy, [&](const UITexturePage::DirtyRect& r) {
            ++seen;
            fits = fits && r.x >= 0 && r.y >= 0 && r.x + r.width <= 256 && r.y + r.height <= 128;
        });
        EXPECT_EQ(partial, c.partial);
        EXPECT_EQ(seen, c.partial ? c.rects : 0);
        EXPECT_TRUE(fits);
    }
    UITexturePage fresh(64, 64);
    EXPECT_FALSE(fresh.ForEachDirtySince(0, [](const UITexturePage::DirtyRect&) {})) << "a new page goes up whole";
}

TEST(UIRenderPass, ANewGlyphUploadsOnlyItsRectangleAndShows) {
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    constexpr int kW = 320, kH = 120;
    std::string error;
    auto window = Window::Open({"test", kW, kH, false, true}, &error);
    if (!window) GTEST_SKIP() << "no GL context on this machine: " << error;
    auto r = Renderer::Create(&error);
    ASSERT_TRUE(r) << error;
    ASSERT_TRUE(r->UseOffscreenTarget(kW, kH));
    Renderer* renderer = r.get();
    {
        HeadlessWorld hw;
        Screen::SetSize(kW, kH);
        hw.world().AddSystem(std::move(r));
        GameObject& rootGo = hw.Create("UIRoot");
        rootGo.AddComponent<UIRoot>().mode = UIRoot::Mode::ScreenPixels;
        GameObject& labelGo = hw.Create("Label", &rootGo.transform());
        labelGo.transform().SetLocalPosition({160.f, 60.f, 0.f});
        UILabel& label = labelGo.AddComponent<UILabel>();
        label.fontSize = 48;
        label.overflow = UILabel::Overflow::ResizeFreely;
        label.color = Color::White();
        label.SetText("I");
        hw.StepFrame();
        UISystem& ui = UISystem::Get(hw.world());
        const int pages = ui.wholePageUploads(), rects = ui.rectangleUploads();
        EXPECT_GE(pages, 1);

        // "M" is new at this size; the page it lands on is already on the GPU.
        label.SetText("IM");
        hw.StepFrame();
        EXPECT_EQ(ui.wholePageUploads(), pages);
        EXPECT_GT(ui.rectangleUploads(), rects);

        std::vector<unsigned char> px;
        int w = 0, h = 0;
        ASSERT_TRUE(renderer->ReadPixels(px, w, h));
        // The M's right half lies right of the centre, where "I" alone left nothing.
        int lit = 0;
        for (int y = 40; y < 80; ++y)
            for (int x = 162; x < 200; ++x) lit += px[(size_t(y) * w + size_t(x)) * 4] > 200;
        EXPECT_GT(lit, 50) << "the new glyph shows";
        const int after = ui.rectangleUploads();
        hw.StepFrame();
        EXPECT_EQ(ui.rectangleUploads(), after) << "nothing new, nothing sent";
        hw.world().RemoveSystem(renderer);
    }
}

}  // namespace
}  // namespace td
