/*
 * Builds one fixed scene that shows the UI toolkit in three coordinate setups: bars standing in
 * the world, arrows placed in screen pixels, and a main canvas. BuildUIGallery runs once from top
 * to bottom, making a root object for each setup and hanging widgets on it through the constant
 * `ui` builder, while small helpers hold the sizes and styles that repeat. A parent is made before
 * its children, because the builder takes the parent's transform. Captions are literals, so a
 * percentage beside a bar does not follow the bar's value.
 */
#include "engine/ui/ui_gallery.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/scenario.h"
#include "engine/ui/ui.h"

namespace td {

namespace {

constexpr UIBuilder ui{};

// A bar as the gallery shows it: the fill inset in its trough, set to `value`.
UISlider& Bar(Transform& parent, const std::string& fill, float value, Vector2 pos, float width) {
    // The fill is 6 narrower and 6 lower than the trough, which leaves a rim of 3 all round: a
    // width of 120 gives a fill of 114 by 24.
    UISprite& bg = ui.Sliced("bar_bg", parent, "bar_bg", pos, {width, 30.f}, 1);
    UISprite& fg = ui.Sliced(fill, bg.transform(), fill, {0.f, 0.f}, {width - 6.f, 24.f}, 1);
    // The slider sits on the trough's own object, so callers can use the returned slider's
    // transform to hang a caption on the bar or scale all of it. The value goes in unclamped.
    auto& slider = bg.gameObject().AddComponent<UISlider>();
    slider.foregroundWidget = Ref<UIWidget>(&fg);
    slider.SetValue(value);
    return slider;
}

// Turns the outline off and returns the same label, so it can wrap a builder call inside one
// expression.
UILabel& Plain(UILabel& label) {
    label.outline = false;
    return label;
}

// A gallery button: 210 x 76 unless told, its caption at 34.
UIButton& Button(Transform& parent, const std::string& sprite, const std::string& text, Vector2 pos) {
    return ui.Button(sprite, parent, sprite, text, pos, {210.f, 76.f}, 34);
}

}  // namespace

void BuildUIGallery(World& world) {
    BuildDemoScene(world);  // a real 3D frame under the UI

    // World-space health bars over the two demo cars.
    GameObject& barsGo = world.CreateGameObject("HealthBars");
    auto& barsRoot = barsGo.AddComponent<UIRoot>();
    barsRoot.mode = UIRoot::Mode::WorldSpace;
    struct CarBar {
        const char* name;
        Vector3 pos;
        float health;
        Color nameColor;
    };
    // Health picks both the fill and the name's outline: 0.8 gives a green bar with an outlined
    // name, 0.35 a red bar with a plain one. A new row needs a light name colour above 0.5 and a
    // dark one below.
    for (const CarBar& c : {CarBar{"Jürgen", {-1.2f, 2.6f, 0.5f}, 0.8f, Color::Hex("#ffe824")},
                            CarBar{"Bot 07", {3.8f, 2.6f, 5.5f}, 0.35f, Color::Hex("#1a2440")}}) {
        GameObject& bar = ui.Node("bar", barsGo.transform(), {0.f, 0.f});
        bar.transform().SetPosition(c.pos);
        // The scale is on the node, so the bar, ticks, name and flag shrink together: 120 units
        // become 3.6 in the world.
        bar.transform().SetLocalScale(Vector3(0.03f));
        Bar(bar.transform(), c.health > 0.5f ? "bar_fill_green" : "bar_fill_red", c.health, {0.f, 0.f}, 120.f);
        // Starts at 1 and stops before 4, so the ticks land at -30, 0 and 30, the inner quarter
        // marks of the 120-wide trough, with none on its ends.
        for (int i = 1; i < 4; ++i) ui.Sprite("tick", bar.transform(), "tick", {-60.f + i * 30.f, 0.f}, {3.f, 22.f}, 3);
        // A light name is outlined, a dark one is not.
        ui.Label("label", bar.transform(), c.name, {0.f, 34.f}, {200.f, 36.f}, 28, c.nameColor).outline =
            c.health > 0.5f;
        ui.Sprite("flag", bar.transform(), "flag", {-80.f, 6.f}, {32.f, 32.f}, 2, c.nameColor);
    }

    // Edge arrows in screen pixels, origin bottom-left.
    GameObject& arrowsGo = world.CreateGameObject("EdgeArrows");
    auto& arrows = arrowsGo.AddComponent<UIRoot>();
    arrows.mode = UIRoot::Mode::ScreenPixels;
    arrows.sortingOrder = 1;
    UISprite& a1 =
        ui.Sprite("arrow", arrowsGo.transform(), "arrow", {1100.f, 35.f}, {44.f, 44.f}, 0, Color::Hex("#ff4d4d"));
    a1.transform().SetLocalEulerAngles({0.f, 0.f, 160.f});
    // 35 pixels in from the right edge of a frame 1280 wide; another frame width would need
    // another number.
    UISprite& a2 = ui.Sprite("arrow", arrowsGo.transform(), "arrow", {1280.f - 35.f, 110.f}, {44.f, 44.f}, 0,
                             Color::Hex("#4db8ff"));
    a2.transform().SetLocalEulerAngles({0.f, 0.f, -60.f});

    // The 720-high canvas.
    GameObject& rootGo = world.CreateGameObject("UI");
    rootGo.AddComponent<UIRoot>().sortingOrder = 2;
    Transform& root = rootGo.transform();

    // Top bar: badge, name, experience, title, gold.
    UISprite& top = ui.Sliced("panel_dark", root, "panel_dark", {0.f, 318.f}, {1260.f, 72.f}, 0);
    ui.Sprite("badge_gold", top.transform(), "badge_gold", {-590.f, 0.f}, {54.f, 60.f}, 2);
    ui.Label("label", top.transform(), "7", {-590.f, 2.f}, {40.f, 36.f}, 30, Color::White(), 3);
    UILabel& name = ui.Label("label", top.transform(), "Jürgen", {-470.f, 12.f}, {180.f, 30.f}, 26, Color::White(), 2);
    name.alignment = UILabel::Alignment::Left;
    UISlider& exp = Bar(top.transform(), "bar_fill_yellow", 0.5f, {-470.f, -16.f}, 180.f);
    // Hung on the slider's transform so it stays centred on the bar; depth 4 against the bar's 1
    // sets it in front. Change this text together with the 0.5 above.
    ui.Label("label", exp.transform(), "50%", {0.f, 0.f}, {120.f, 26.f}, 20, Color::White(), 4);
    ui.Label("label", top.transform(), "UI GALLERY", {0.f, 0.f}, {420.f, 60.f}, 46, Color::Hex("#ffd21f"), 2);
    UISprite& goldBg =
        ui.Sliced("panel", top.transform(), "panel", {520.f, 0.f}, {210.f, 52.f}, 1, Color::Hex("#1b2a4a"));
    ui.Sprite("coin", goldBg.transform(), "coin", {-80.f, 0.f}, {46.f, 46.f}, 2);
    // The box runs from -57 to 93 and the coin ends at -57, so the number never starts under the
    // coin. Right alignment keeps the last digit in place when the amount gets longer.
    UILabel& gold = ui.Label("label", goldBg.transform(), "12,345", {18.f, 1.f}, {150.f, 40.f}, 32, Color::White(), 2);
    gold.alignment = UILabel::Alignment::Right;

    // Buttons (one pressed, one disabled), with a pulsing start button.
    Transform& col = ui.Node("Buttons", root, {-510.f, 170.f}).transform();
    UIButton& play = Button(col, "button_blue", "PLAY", {0.f, 0.f});
    auto& pulse = play.gameObject().AddComponent<TweenScale>();
    pulse.from = Vector3(1.f);
    pulse.to = Vector3(1.08f);
    pulse.duration = 0.6f;
    // PingPong runs the scale back down instead of jumping from 1.08 to 1, so the pulse has no
    // visible seam.
    pulse.style = UITweener::Style::PingPong;
    pulse.method = UITweener::Method::EaseInOut;
    Button(col, "button_green", "UPGRADE", {0.f, -92.f});
    // Poses the pressed look by setting the sprite's scale directly, with no press taking place.
    // It relies on the button and its sprite sharing one object.
    Button(col, "button_orange", "SHOP", {0.f, -184.f}).GetComponent<UISprite>()->visualScale = 0.94f;
    Button(col, "button_red", "CLOSE", {0.f, -276.f});
    UIButton& locked = Button(col, "button_purple", "LOCKED", {0.f, -368.f});
    // Set on the button after it is built; the lock is a separate sprite near its upper left
    // corner and does not follow this flag.
    locked.isEnabled = false;
    ui.Sprite("lock", locked.transform(), "lock", {-86.f, 24.f}, {44.f, 44.f}, 4);

    // Kill feed and toast.
    Transform& feed = ui.Node("KillFeed", root, {-180.f, 245.f}).transform();
    const char* kills[][2] = {{"Jürgen", "Bot 07"}, {"Bot 03", "Bot 05"}};
    // Rows are 46 high and 55 apart. The killer's text ends at -33 and the victim's starts at 33,
    // so names of different lengths keep the same distance from the icon between them.
    for (int i = 0; i < 2; ++i) {
        UISprite& line =
            ui.Sliced("panel_dark", feed, "panel_dark", {0.f, -55.f * i}, {330.f, 46.f}, 0, Color(1, 1, 1, 0.9f));
        UILabel& k =
            ui.Label("label", line.transform(), kills[i][0], {-98.f, 0.f}, {130.f, 32.f}, 24, Color::Hex("#ffe824"), 2);
        k.alignment = UILabel::Alignment::Right;
        ui.Sprite("icon_battle", line.transform(), "icon_battle", {0.f, 0.f}, {28.f, 28.f}, 2, Color::Hex("#ff5a4f"));
        UILabel& v =
            ui.Label("label", line.transform(), kills[i][1], {98.f, 0.f}, {130.f, 32.f}, 24, Color::Hex("#d0dcf5"), 2);
        v.alignment = UILabel::Alignment::Left;
    }
    UISprite& toast = ui.Sliced("panel_dark", root, "panel_dark", {180.f, 245.f}, {300.f, 54.f}, 5);
    Plain(ui.Label("label", toast.transform(), "Not enough gold", {0.f, 0.f}, {270.f, 40.f}, 28));
    // Begin returns the tween it started, and its starting alpha is then overwritten, so the toast
    // fades in from 0 to 1.
    TweenAlpha::Begin(toast.gameObject(), 0.3f, 1.f).from = 0.f;

    // Countdown number.
    UILabel& count = ui.Label("label", root, "3", {-270.f, 40.f}, {200.f, 160.f}, 150, Color::Hex("#ffd21f"), 2);
    count.outlineColor = Color::Hex("#7a3300");
    count.shadow = true;

    // Bars, radial fill, text inputs.
    UISprite& panel = ui.Sliced("panel", root, "panel", {0.f, -236.f}, {600.f, 236.f}, 0);
    Transform& pt = panel.transform();
    struct BarCase {
        const char* fill;
        float value;
        const char* caption;
    };
    // The last two values lie outside 0 to 1 on purpose; their captions say what the bar should
    // look like, so the picture can be checked by eye.
    const BarCase bars[] = {{"bar_fill_green", 0.25f, "25%"},
                            {"bar_fill_blue", 0.7f, "70%"},
                            {"bar_fill_orange", 1.3f, "130% = full"},
                            {"bar_fill_red", -0.2f, "-20% = empty"}};
    for (int i = 0; i < 4; ++i) {
        // Gives 82, 44, 6 and -32: bars 30 high with gaps of 8, sharing y with their captions.
        float y = 82.f - i * 38.f;
        Bar(pt, bars[i].fill, bars[i].value, {-130.f, y}, 260.f);
        UILabel& l =
            Plain(ui.Label("label", pt, bars[i].caption, {100.f, y}, {180.f, 30.f}, 22, Color::Hex("#1b2a4a")));
        l.alignment = UILabel::Alignment::Left;
    }
    UISprite& radialBg = ui.Sprite("circle", pt, "circle", {225.f, 50.f}, {92.f, 92.f}, 1, Color::Hex("#1b2a4a"));
    UISprite& radial =
        ui.Sprite("circle", radialBg.transform(), "circle", {0.f, 0.f}, {80.f, 80.f}, 1, Color::Hex("#ffc629"));
    radial.type = UISprite::Type::Filled;
    radial.fillDirection = UISprite::FillDirection::Radial360;
    // Keep in step with the "62" label below. The 80-wide disc inside the 92-wide one leaves a
    // dark rim of 6.
    radial.fillAmount = 0.62f;
    ui.Label("label", radialBg.transform(), "62", {0.f, 0.f}, {70.f, 40.f}, 32, Color::White(), 3);

    // Builds a bordered text field under the panel. Placeholder and limit are set before SetValue,
    // because SetValue cuts the text with the limit in force at that moment.
    auto field = [&](Vector2 pos, const std::string& typed, bool focus) -> UIInput& {
        UISprite& bg = ui.Sliced("outline_rect", pt, "outline_rect", pos, {270.f, 54.f}, 1, Color::Hex("#3a5a8c"));
        UILabel& l = Plain(ui.Label("label", bg.transform(), "", {0.f, 0.f}, {240.f, 38.f}, 26));
        l.alignment = UILabel::Alignment::Left;
        auto& in = bg.gameObject().AddComponent<UIInput>();
        in.label = Ref<UILabel>(&l);
        in.defaultText = "Enter your name";
        in.characterLimit = 16;
        in.SetValue(typed);
        if (focus) in.SetSelected(true);
        return in;
    };
    field({-145.f, -82.f}, "", false);
    // Nine characters but more bytes, so the field shows that the limit of 16 counts characters.
    // Focus belongs to one field at a time, so just one call passes true.
    field({145.f, -82.f}, "Jürgen 日本", true);

    // A scroll view with a grid of items, clipped mid-row.
    UISprite& frame = ui.Sliced("panel_blue", root, "panel_blue", {470.f, 40.f}, {320.f, 430.f}, 0);
    GameObject& viewGo = ui.Node("Scroll", frame.transform(), {0.f, 0.f});
    auto& viewW = viewGo.AddComponent<UIWidget>();
    // 10 units smaller than the frame on each side, so items are cut inside the border.
    viewW.SetDimensions(300.f, 410.f);
    viewW.depth = 1;
    auto& scroll = viewGo.AddComponent<UIScrollView>();
    // Two columns 144 apart, starting at -72, end up at -72 and 72, level about the middle of the
    // view.
    GameObject& content = ui.Node("Content", viewGo.transform(), {-72.f, 130.f});
    auto& grid = content.AddComponent<UIGrid>();
    grid.maxPerLine = 2;
    grid.cellWidth = 144.f;
    grid.cellHeight = 150.f;
    const char* items[] = {"treasure_green", "treasure_purple", "treasure_orange", "treasure_gray",
                           "icon_chip", "star", "coin", "icon_trophy"};
    for (int i = 0; i < 8; ++i) {
        UISprite& cell = ui.Sliced("slot", content.transform(), "slot", {0.f, 0.f}, {132.f, 140.f}, 0);
        cell.gameObject().AddComponent<UIButton>();
        ui.Sprite(items[i], cell.transform(), items[i], {0.f, 22.f}, {88.f, 76.f}, 1);
        ui.Label("label", cell.transform(), "LV." + std::to_string(i + 1), {0.f, -54.f}, {110.f, 26.f}, 22,
                 Color::White(), 3);
        if (i == 3) ui.Sprite("lock", cell.transform(), "lock", {40.f, 46.f}, {40.f, 40.f}, 4);
        // Values climb from 0.2 in the first cell to 0.9 in the eighth, with orange and green
        // taking turns.
        UISlider& chips =
            Bar(cell.transform(), i % 2 ? "bar_fill_green" : "bar_fill_orange", 0.2f + 0.1f * i, {0.f, -30.f}, 110.f);
        chips.transform().SetLocalScale(Vector3(0.8f));
    }
    // Cells are all created at the same spot, so this must come after the loop; the drag then
    // shifts the finished grid by 40, which leaves a row cut by the edge.
    grid.Reposition();
    scroll.Drag({0.f, 40.f});

    // Icons, a placeholder for a name no recipe has, and fallback boxes in text.
    UISprite& strip = ui.Sliced("panel_dark", root, "panel_dark", {0.f, -76.f}, {600.f, 56.f}, 0);
    const char* names[] = {"star", "coin", "lock", "flag", "icon_gear", "icon_sound_on", "icon_gift", "icon_shop",
                           "icon_heart", "icon_garage", "icon_trophy", "icon_check", "no_such_sprite"};
    // The bound must match the array's 13 names. Centres run from -270 to 270 in steps of 45,
    // which fits the 600-wide strip.
    for (int i = 0; i < 13; ++i)
        ui.Sprite(names[i], strip.transform(), names[i], {-270.f + i * 45.f, 0.f}, {40.f, 40.f}, 1);

    // The on-screen joystick.
    ui.Sprite("joystick_base", root, "joystick_base", {-400.f, -280.f}, {140.f, 140.f}, 0);
    // Drawn off centre by 25 and 18, as if pushed to the upper right, yet still within the base's
    // circle.
    ui.Sprite("joystick_knob", root, "joystick_knob", {-375.f, -262.f}, {70.f, 70.f}, 1);
}

// Registers the function, not a built scene: widgets appear when BuildUIGallery is called with a
// world.
void RegisterUIGalleryScenario() {
    Scenarios::Register({"ui-gallery", "every UI widget: buttons, bars, labels, inputs, grids, icons, bars over cars",
                         BuildUIGallery, 30});
}

}  // namespace td
