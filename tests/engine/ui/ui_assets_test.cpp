// Sprites and text: named recipes, placeholders for unknown names, fallback boxes for missing
// glyphs, labels that shrink to fit, and world-space widgets placed through the camera.
#include <gtest/gtest.h>

#include "engine/ui/ui_tweener.h"
#include "support/allocation_counter.h"
#include "ui_fixture.h"

namespace td::testing {
namespace {

using AssetTest = UITest;

TEST_F(AssetTest, UnknownSpriteDrawsAPlaceholderAndLogsOnce) {
    // The capture is set up before the sprite exists, so a log line written during any later step
    // is counted.
    Debug::Capture log;
    UISprite& s = Sprite("mystery", {0.f, 0.f}, {64.f, 64.f});
    s.spriteName = "no_such_sprite";
    hw().StepFrames(3);
    // Two builds and the Get below ask for the same unknown name again and again; a count of 1 at
    // the end shows that repeated misses stay quiet.
    ui->BuildDrawList();
    ui->BuildDrawList();
    EXPECT_TRUE(SpriteAtlas::Current().Get("no_such_sprite").placeholder);
    EXPECT_EQ(log.Count("no_such_sprite"), 1u);
    EXPECT_GT(ui->drawList().quadCount(), 0u) << "the placeholder is drawn, not nothing";
}

TEST_F(AssetTest, HeadlessFramesBuildNoLayoutOrDrawListUntilAsked) {
    GameObject& go = Make("score");
    auto& label = go.AddComponent<UILabel>();
    label.text = "1200";
    Sprite("panel", {0.f, 0.f}, {64.f, 64.f});
    hw().StepFrames(3);
    EXPECT_EQ(ui->drawList().quadCount(), 0u) << "with no renderer nothing draws, so nothing is built";
    EXPECT_EQ(label.printedSize(), Vector2(0.f)) << "with no pointer nothing needs the layout";
    EXPECT_TRUE(ui->nodes().empty());

    ui->BuildDrawList();
    EXPECT_GT(label.printedSize().x, 0.f);
    // The text "1200" has four digits, so more than 4 quads means that the panel sprite is in the
    // list as well as the text.
    EXPECT_GT(ui->drawList().quadCount(), 4u) << "asked for, the list holds the sprite and the digits";
}

TEST_F(AssetTest, RecipesAliasesAndProvidersAddNamesWithoutTouchingTheToolkit) {
    SpriteRecipe r;
    r.width = r.height = 16;
    // This recipe paints through a canvas, while the one the provider fills in below writes its
    // RGBA bytes directly; the test covers both ways.
    r.draw = [](SpriteCanvas& c) { c.Clear(Color::Red()); };
    SpriteFactory::Register("test_red", r);
    SpriteFactory::Alias("jdt_02", "bar_fill_green");
    int rendered = 0;
    SpriteFactory::AddProvider("car_", [&](std::string_view name, SpriteRecipe& out) {
        // Returning false declines a name even though its prefix matches, which is why "car_002"
        // ends up as a placeholder at the end of the test.
        if (name != "car_001") return false;
        out.width = out.height = 8;
        out.pixels = [&](int w, int h, std::vector<uint8_t>& rgba) {
            ++rendered;
            // Four bytes a pixel: at 8 by 8 this makes 256 bytes, every channel set to 200.
            rgba.assign(size_t(w) * h * 4, 200);
            return true;
        };
        return true;
    });

    const UISpriteData& red = SpriteAtlas::Current().Get("test_red");
    // Stops the test here on a placeholder, since the pixel reads below mean something only for
    // the recipe's own image.
    ASSERT_FALSE(red.placeholder);
    const uint8_t* px = red.page->pixels();
    // u0 and v0 are fractions of the page, so multiplying by its size gives the sprite's first
    // pixel. On a page 512 wide, a sprite starting at (16, 2) has its red byte at (2 * 512 + 16) *
    // 4 = 4160, with green one byte after it.
    int x = int(red.u0 * red.page->width()), y = int(red.v0 * red.page->height());
    EXPECT_EQ(px[(size_t(y) * red.page->width() + x) * 4], 255);
    EXPECT_EQ(px[(size_t(y) * red.page->width() + x) * 4 + 1], 0);

    EXPECT_FALSE(SpriteAtlas::Current().Get("jdt_02").placeholder);
    EXPECT_FALSE(SpriteAtlas::Current().Get("car_001").placeholder);
    SpriteAtlas::Current().Get("car_001");
    EXPECT_EQ(rendered, 1) << "drawn once, then taken from the atlas";
    EXPECT_TRUE(SpriteAtlas::Current().Get("car_002").placeholder);
}

TEST_F(AssetTest, EveryBuiltInSpriteDraws) {
    for (const std::string& name : SpriteFactory::Names()) {
        const UISpriteData& s = SpriteAtlas::Current().Get(name);
        EXPECT_FALSE(s.placeholder) << name;
        EXPECT_GT(s.width, 0) << name;
    }
    // The loop above checks only the names that are registered, so it would still pass if one of
    // them vanished; this list pins the names that have to exist.
    for (const char* name : {"button_blue", "panel", "bar_fill_green", "treasure_green", "treasure_purple",
                             "treasure_orange", "lock", "flag", "coin", "star", "arrow", "joystick_base",
                             "joystick_knob"})
        EXPECT_TRUE(SpriteFactory::Has(name)) << name;
}

TEST_F(AssetTest, GlyphsTheFontLacksDrawAsAVisibleBox) {
    UIFont* font = UIFont::Default();
    ASSERT_NE(font, nullptr);
    UIFontSize& size = font->Size(32);
    EXPECT_FALSE(size.Glyph('A').missing);
    const UIGlyph& box = size.Glyph(0x65E5);  // a CJK character DejaVu does not have
    EXPECT_TRUE(box.missing);
    // A page to draw from and an advance above zero mean the box both shows and takes up room in
    // the line, so a missing character cannot silently collapse.
    EXPECT_NE(box.page, nullptr);
    EXPECT_GT(box.advance, 0.f);
}

TEST_F(AssetTest, EmojiTheMainFontLacksComeFromTheFallbackFont) {
    UIFont* font = UIFont::Default();
    ASSERT_NE(font, nullptr);
    ASSERT_NE(font->fallback(), nullptr) << "the fallback font is installed with the game's packages";
    UIFontSize& size = font->Size(32);
    for (uint32_t cp : {0x1F697u, 0x1F642u, 0x1F4A5u}) {  // car, smile, boom: not in DejaVu
        SCOPED_TRACE(cp);
        // HasGlyph answers for this font alone, while CanDraw also counts the fallback. The two
        // therefore differ for these emoji, and CanDraw turns false only for a character that both
        // fonts lack.
        EXPECT_FALSE(font->HasGlyph(cp));
        EXPECT_TRUE(UIFont::CanDraw(cp));
        const UIGlyph& g = size.Glyph(cp);
        EXPECT_FALSE(g.missing);
        ASSERT_NE(g.page, nullptr) << "drawn into the main font's atlas";
        // Scaled to the same pixel height: about a letter's size, within the line.
        EXPECT_GT(g.advance, 16.f);
        // The two bounds are half and twice the 32 pixel size asked for, so a glyph left at some
        // other native size of the fallback font would fall outside them.
        EXPECT_LT(g.advance, 64.f);
        EXPECT_LT(g.y1, size.lineHeight() + 8.f);
    }
    EXPECT_FALSE(UIFont::CanDraw(0x65E5)) << "what neither font has stays undrawable";
}

TEST_F(AssetTest, LabelsShrinkToFitAndResizeFreely) {
    GameObject& a = Make("fit");
    auto& fit = a.AddComponent<UILabel>();
    fit.text = "A rather long name for a car";
    fit.fontSize = 40;
    fit.multiLine = false;
    fit.SetDimensions(200.f, 50.f);
    GameObject& b = Make("free");
    auto& free = b.AddComponent<UILabel>();
    free.text = "GO";
    free.fontSize = 80;
    free.overflow = UILabel::Overflow::ResizeFreely;
    hw().StepFrame();
    ui->Layout();  // headless frames lay nothing out: text is sized where it is drawn
    EXPECT_LT(fit.printedFontSize(), 40.f);
    // Half a pixel over the 200 wide box is tolerated.
    EXPECT_LE(fit.printedSize().x, 200.5f);
    EXPECT_GT(fit.printedSize().x, 150.f) << "shrinks only as far as needed";
    EXPECT_GT(free.width, 80.f);
    EXPECT_NEAR(free.height, 80.f * 1.0f, 20.f);

    fit.outline = true;
    ui->BuildDrawList();
    size_t outlined = 0, filled = 0;
    for (const UIVertex& v : ui->drawList().vertices) {
        // Each comparison adds 0 or 1, so these are vertex counts per channel: green for outlines,
        // red for letter bodies.
        outlined += v.channel == float(UIChannel::Green);
        filled += v.channel == float(UIChannel::Red);
    }
    EXPECT_GT(outlined, 0u);
    EXPECT_GT(filled, outlined) << "both labels fill; only one is outlined";
}

// A feed line pops in: its text keeps the layout and glyphs of its settled size at every step of
// the pop, so each step draws the same text scaled and lays out or rasterises nothing.
TEST_F(AssetTest, APopThatScalesLaidOutTextKeepsTheSettledLayout) {
    GameObject& line = Make("line");
    TweenScale& pop = line.AddComponent<TweenScale>();
    pop.scalesLaidOutText = true;
    pop.from = Vector3(0.4f, 0.4f, 1.f);
    pop.duration = 10.f;  // held mid-pop by the test's own scale
    pop.SetEnabled(true);
    // The label is a child of the scaled line, so it takes on the pop's scale without having one
    // of its own.
    auto& label = Make("name", &line.transform()).AddComponent<UILabel>();
    label.text = "Rusty Fang";
    label.fontSize = 28;
    label.overflow = UILabel::Overflow::ResizeFreely;
    line.transform().SetLocalScale(Vector3(1.f));
    // This first layout at scale 1 does the work that may allocate, and it gives the size that
    // every step below is compared with.
    ui->Layout();
    const Vector2 settled = label.printedSize();
    ASSERT_GT(settled.x, 0.f);
    // The steps go past 1 as well, to 1.08, so an overshoot must also keep the settled layout.
    for (float s : {0.4f, 0.63f, 0.9f, 1.08f}) {
        line.transform().SetLocalScale(Vector3(s, s, 1.f));
        // The counter starts after the scale is set, so it covers the layout alone.
        AllocationCounter counter;
        ui->Layout();
        EXPECT_EQ(counter.count(), 0u) << "at scale " << s;
        // Compared exactly, with no tolerance: text measured again at another scale could differ
        // by a rounding.
        EXPECT_EQ(label.printedSize().x, settled.x) << "at scale " << s;
    }

}

// Laying a text out again into lines that held a longer one reuses their room.
TEST_F(AssetTest, WrappingIntoLinesThatHeldLongerTextAllocatesNothing) {
    UIFontSize& size = UIFont::Default()->Size(24);
    std::vector<UITextLine> lines;
    // With 0 as the width, the only break expected is the one at the newline.
    WrapText(size, "a first line of text\nand a second one", 0.f, lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].text, "and a second one");
    AllocationCounter counter;
    // Each new line is shorter than the one it replaces, 16 characters against 20 and 5 against
    // 16, so the old room is enough. A letter not seen in the first text could allocate for its
    // glyph and spoil the count.
    WrapText(size, "fine and distant\nfirst", 0.f, lines);  // glyphs the first text rasterised
    EXPECT_EQ(counter.count(), 0u);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "fine and distant");
    EXPECT_EQ(lines[1].text, "first");
    // Checks that the width was measured afresh and not left over from the longer text.
    EXPECT_FLOAT_EQ(lines[0].width, size.Measure("fine and distant"));
    WrapText(size, "one", 0.f, lines);
    // Fewer lines than before must shrink the list, or the old second line would still be there.
    EXPECT_EQ(lines.size(), 1u);
}

TEST_F(AssetTest, WorldSpaceWidgetsSitOverTheirAnchorAndFaceTheCamera) {
    // A camera that maps world (x, y) to pixels 100:1 around the centre.
    UIRoot::SetWorldViewProvider([](UIWorldView& v) {
        v.worldToScreen = [](const Vector3& w) { return Vector3{640.f + w.x * 100.f, 360.f + w.y * 100.f, 10.f}; };
        v.right = {1.f, 0.f, 0.f};
        v.up = {0.f, 1.f, 0.f};
        return true;
    });
    GameObject& bars = hw().Create("Bars");
    auto& wr = bars.AddComponent<UIRoot>();
    wr.mode = UIRoot::Mode::WorldSpace;
    GameObject& bar = hw().Create("bar", &bars.transform());
    bar.transform().SetPosition({2.f, 1.f, 0.f});
    // At 100 pixels to a world unit, a scale of 0.01 makes one widget unit one pixel, so the bar
    // is 100 pixels wide on screen.
    bar.transform().SetLocalScale({0.01f, 0.01f, 0.01f});
    // The view above ignores z. If the bar followed this quarter turn, its width would run along z
    // and both ends would land on the same pixel.
    bar.transform().SetLocalEulerAngles({0.f, 90.f, 0.f});  // the car turns; the bar does not
    auto& s = bar.AddComponent<UISprite>();
    s.spriteName = "white";
    s.SetDimensions(100.f, 20.f);
    ui->Layout();
    const UINode* node = nullptr;
    for (const UINode& n : ui->nodes())
        if (n.widget == &s) node = &n;
    ASSERT_NE(node, nullptr);
    Vector2 left = node->ToScreen({-50.f, 0.f}), right = node->ToScreen({50.f, 0.f});
    // The anchor (2, 1) maps to 640 + 200 = 840 and 360 + 100 = 460; half the bar's width to
    // either side gives 790 and 890.
    EXPECT_NEAR(left.x, 790.f, 0.01f);
    EXPECT_NEAR(right.x, 890.f, 0.01f);
    EXPECT_NEAR(left.y, 460.f, 0.01f);
}

TEST_F(AssetTest, PixelRootsMapUnitsOntoScreenPixels) {
    GameObject& arrows = hw().Create("Arrows");
    auto& pr = arrows.AddComponent<UIRoot>();
    pr.mode = UIRoot::Mode::ScreenPixels;
    GameObject& arrow = hw().Create("arrow", &arrows.transform());
    // In this mode the local position is itself the pixel position, so the centre is expected at
    // (15, 300) with no camera or scaling in between.
    arrow.transform().SetLocalPosition({15.f, 300.f, 0.f});
    arrow.transform().SetLocalEulerAngles({0.f, 0.f, 90.f});
    auto& s = arrow.AddComponent<UISprite>();
    s.spriteName = "arrow";
    s.SetDimensions(40.f, 40.f);
    ui->Layout();
    for (const UINode& n : ui->nodes())
        if (n.widget == &s) {
            // The tip is half of the 40 unit height above the centre. Turned by 90 degrees, (0,
            // 20) becomes (-20, 0), so its x is 15 - 20 = -5, just past the left edge of the
            // screen.
            Vector2 c = n.ToScreen({0.f, 0.f}), tip = n.ToScreen({0.f, 20.f});
            EXPECT_NEAR(c.x, 15.f, 1e-3f);
            EXPECT_NEAR(c.y, 300.f, 1e-3f);
            EXPECT_NEAR(tip.x, -5.f, 1e-3f) << "z +90 turns the arrow's up to the left";
        }
}

}  // namespace
}  // namespace td::testing
