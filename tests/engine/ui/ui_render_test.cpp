// The UI pass on a real GL context (SDL's offscreen driver): what reaches the GPU when atlases
// change. Skips only when this machine cannot make a GL context at all.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <array>
#include <cstdlib>

#include "engine/render/renderer.h"
#include "engine/render/screen.h"
#include "engine/render/window.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_renderer.h"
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

// A colour target of its own, so the pass can be read back without the 3D renderer.
class UIPassTarget {
public:
    static constexpr int kW = 200, kH = 40;
    UIPassTarget() {
        glGenFramebuffers(1, &fbo_);
        glGenRenderbuffers(1, &color_);
        glBindRenderbuffer(GL_RENDERBUFFER, color_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kW, kH);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
        ok_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glClearColor(0.f, 0.f, 0.f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    ~UIPassTarget() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo_);
        glDeleteRenderbuffers(1, &color_);
    }
    bool ok() const { return ok_; }
    // RGB at a pixel, origin bottom-left.
    std::array<int, 3> At(int x, int y) const {
        unsigned char p[4] = {};
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2]};
    }

private:
    GLuint fbo_ = 0, color_ = 0;
    bool ok_ = false;
};

TEST(UIRenderPass, PagesOfAnyNumberShareOneDrawPerClip) {
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string error;
    auto window = Window::Open({"test", 64, 64, false, true}, &error);
    if (!window) GTEST_SKIP() << "no GL context on this machine: " << error;
    UIPassTarget target;
    ASSERT_TRUE(target.ok());

    // Seven pages of two sizes, each one flat colour: more than the first storage holds, so it
    // grows mid-pass and every page must still land on its own layer.
    const std::array<int, 3> colours[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0},
                                          {0, 255, 255}, {255, 0, 255}, {255, 255, 255}};
    std::vector<std::unique_ptr<UITexturePage>> pages;
    for (int i = 0; i < 7; ++i) {
        const int size = i % 2 ? 512 : 1024;
        auto page = std::make_unique<UITexturePage>(size, size);
        for (int p = 0; p < size * size; ++p) {
            uint8_t* px = page->pixels() + size_t(p) * 4;
            px[0] = uint8_t(colours[i][0]), px[1] = uint8_t(colours[i][1]), px[2] = uint8_t(colours[i][2]), px[3] = 255;
        }
        page->MarkDirty();
        pages.push_back(std::move(page));
    }
    UIDrawList list;
    const Vector2 uv[4] = {{0.1f, 0.9f}, {0.9f, 0.9f}, {0.9f, 0.1f}, {0.1f, 0.1f}};
    auto quad = [&](const UITexturePage* page, float x, bool clipped) {
        const Vector2 pos[4] = {{x, 0.f}, {x + 20.f, 0.f}, {x + 20.f, 40.f}, {x, 40.f}};
        list.AddQuad(page, pos, uv, Color::White(), UIChannel::Rgba, clipped, UIRect{0.f, 0.f, 200.f, 40.f});
    };
    for (int i = 0; i < 7; ++i) quad(pages[size_t(i)].get(), float(i) * 20.f, false);
    quad(nullptr, 140.f, false);  // untextured: the vertex colour alone
    quad(pages[0].get(), 160.f, true);
    quad(pages[1].get(), 180.f, true);
    ASSERT_EQ(list.commands.size(), 10u);

    UIRenderer pass;
    ASSERT_TRUE(pass.Draw(list, {float(UIPassTarget::kW), float(UIPassTarget::kH)}));
    EXPECT_EQ(pass.lastDrawCalls(), 2) << "one draw outside the clip, one inside";
    for (int i = 0; i < 7; ++i) EXPECT_EQ(target.At(i * 20 + 10, 20), colours[i]) << "page " << i;
    EXPECT_EQ(target.At(150, 20), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(target.At(170, 20), colours[0]);
    EXPECT_EQ(target.At(190, 20), colours[1]);
}

}  // namespace
}  // namespace td
