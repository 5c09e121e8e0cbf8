/*
 * Builds the gift and shop screens in code: the pictures they use, the widgets, the box-opening
 * reveal and three screenshot scenarios. One table of box kinds feeds the drawn chest parts, the
 * buy column, the shop offers and the reveal models, so a kind keeps its name, colour, price and
 * buy handler wherever it appears. The widget builders hold no game state: they store pointers to
 * what they make in one MenuGiftView and send clicks back to its methods. RegisterTreasureSprites
 * supplies the art by name, and the shop needs the gift view built first because its buttons call
 * into it.
 */
#include "scene/gift_scene.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/animator.h"
#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "engine/render/scenario.h"
#include "engine/ui/ui.h"
#include "platform/memory_preference_store.h"
#include "platform/services.h"
#include "progress/data_manager.h"
#include "match/game_manager.h"
#include "scene/car_templates.h"
#include "scene/model_icon.h"
#include "scene/panels_scene.h"
#include "scene/scenes.h"
#include "services/prefab_manager.h"
#include "services/sound_manager.h"
#include "ui/menu_gift_view.h"
#include "ui/menu_panel.h"
#include "ui/ui_treasure_reward.h"

namespace td {

namespace {

// Darkens by scaling the three colour channels and leaves alpha alone, so a translucent colour
// stays as translucent. With k = 0.45 a channel of 0.8 becomes 0.36.
Color Shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
// Moves each channel the fraction k of the way to white, keeping alpha. With k = 0.35 a channel of
// 0.2 becomes 0.2 + 0.8 * 0.35 = 0.48, and 1 stays 1.
Color Tint(Color c, float k) { return {c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, c.a}; }

// One row per box colour. The key is also part of widget and sprite names, so changing it means
// changing the art registered under treasure_<key> as well.
struct BoxKind {
    const char* key;    // sprite family: treasure_<key>
    const char* title;  // shown to the player
    Color color;
    int price;
    // A pointer to a member function rather than a bound callback, because the table is a constant
    // that exists before any MenuGiftView does. Buttons pair it with their view when they are
    // wired.
    void (MenuGiftView::*buy)();
};
// The order matters: kBoxContents is read with the same index, the offers are laid out in this
// order, and the reveal models are pushed into treasureBoxes in it. Loops over the rows use a
// literal 3, so a new row needs those changed too.
const BoxKind kBoxKinds[3] = {
    {"green", "Green Box", Color::Hex("#3fbf3a"), MenuGiftView::kGreenPrice, &MenuGiftView::ButtonBuyGreenBox},
    {"purple", "Purple Box", Color::Hex("#9b4dff"), MenuGiftView::kPurplePrice, &MenuGiftView::ButtonBuyPurpleBox},
    {"orange", "Orange Box", Color::Hex("#ff8a1f"), MenuGiftView::kOrangePrice, &MenuGiftView::ButtonBuyOrangeBox},
};
// What a box pays, for the shop's descriptions.
const char* kBoxContents[3] = {"2 cards, 2-4 chips each", "3 cards, 3-9 chips each", "5 cards, 5-23 chips each"};

// ---------------------------------------------------------------------------------------------
// Car cards: the car's own model, drawn three-quarter from the front in its colours.

std::vector<IconTriangle> CarTriangles(const CarSpec& spec) {
    // Gathers the body and four placed wheels into one triangle list in the car's own space, which
    // is what the icon renderer takes.
    std::vector<IconTriangle> out;
    auto add = [&](const Mesh* mesh, Vector3 offset) {
        // A car may lack a mesh; that part is then left out of the picture instead of failing the
        // whole card.
        if (mesh) AppendMeshTriangles(*mesh, glm::translate(Matrix4x4(1.f), offset), nullptr, out);
    };
    add(spec.bodyMesh.get(), kVec3Zero);
    const CarWheelSpec& w = spec.wheels;
    for (int i = 0; i < 4; ++i) {
        // Even indices are the left side (negative x) and the first two are the front axle: 0
        // front left, 1 front right, 2 rear left, 3 rear right.
        const float x = (i % 2 == 0) ? -w.x : w.x;
        // Lifting a wheel by its radius puts its centre at that height, so its lowest point sits
        // at y = 0.
        add((i % 2 == 0 ? spec.wheelMeshLeft : spec.wheelMeshRight).get(), {x, w.radius, i < 2 ? w.front : w.rear});
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Box parts for the reveal: the lid and the body of each chest, and the light behind it.

void AddSprite(const std::string& name, int w, int h, std::function<void(SpriteCanvas&)> draw) {
    // Only the recipe is stored here. The draw callback may run long after the caller has
    // returned, so it must own what it uses; the callers capture by value or capture nothing.
    SpriteRecipe r;
    r.width = w;
    r.height = h;
    r.draw = std::move(draw);
    SpriteFactory::Register(name, std::move(r));
}

void RegisterBoxParts(const BoxKind& kind) {
    const Color base = kind.color, dark = Shade(base, 0.45f), gold = Color::Hex("#ffd23f"),
                goldDark = Color::Hex("#b7791f");
    const std::string prefix = std::string("treasure_") + kind.key;
    // Shapes are painted back to front: dark outline, coloured front, gold rim, then the lock
    // plate with its keyhole and the corner studs. Each gold piece is a darker shape with a
    // smaller bright one on top, which leaves an edge of 1 to 3 pixels.
    AddSprite(prefix + "_body", 128, 72, [=](SpriteCanvas& c) {
        c.FillRoundRect(8, 2, 120, 70, 12, Paint::Solid(dark));
        c.FillRoundRect(13, 6, 115, 65, 9, Paint::Vertical(base, Shade(base, 0.72f), 6, 65));
        c.FillRoundRect(4, 4, 124, 16, 3, Paint::Solid(goldDark));
        c.FillRoundRect(6, 5, 122, 13, 3, Paint::Solid(gold));
        c.FillRoundRect(50, 2, 78, 34, 7, Paint::Solid(goldDark));
        c.FillRoundRect(53, 5, 75, 31, 5, Paint::Vertical(Tint(gold, 0.4f), gold, 5, 31));
        c.FillCircle(64, 15, 5, Paint::Solid(dark));
        c.FillPolygon({{61, 16}, {67, 16}, {68, 26}, {60, 26}}, Paint::Solid(dark));
        c.FillRoundRect(22, 46, 34, 58, 3, Paint::Solid(goldDark));
        c.FillRoundRect(94, 46, 106, 58, 3, Paint::Solid(goldDark));
    });
    // The lid is a separate picture so that the reveal can throw it off while the body stays. Both
    // are 128 wide and shown at twice their size, which keeps their edges in line.
    AddSprite(prefix + "_lid", 128, 56, [=](SpriteCanvas& c) {
        c.FillRoundRect(4, 4, 124, 54, 20, Paint::Solid(dark));
        c.FillRoundRect(9, 8, 119, 50, 16, Paint::Vertical(Tint(base, 0.35f), base, 8, 50));
        c.FillRoundRect(14, 11, 114, 21, 5, Paint::Solid({1, 1, 1, 0.3f}));
        c.FillRoundRect(56, 4, 72, 54, 3, Paint::Solid(goldDark));
        c.FillRoundRect(58, 6, 70, 52, 2, Paint::Solid(gold));
    });
}

void RegisterRevealLights() {
    AddSprite("reveal_rays", 256, 256, [](SpriteCanvas& c) {
        for (int i = 0; i < 12; ++i) {
            // Wedges start every 30 degrees and are about 12.9 degrees wide (PI / 14), leaving
            // gaps of about 17. The radius of 127 stays one pixel inside the 256 canvas, so a ray
            // is not cut off when the sprite turns.
            const float a0 = i * Mathf::PI / 6, a1 = a0 + Mathf::PI / 14;
            c.FillPolygon({{128, 128},
                           {128 + std::cos(a0) * 127, 128 + std::sin(a0) * 127},
                           {128 + std::cos(a1) * 127, 128 + std::sin(a1) * 127}},
                          Paint::Solid({1.f, 0.93f, 0.6f, 0.35f}));
        }
    });
    AddSprite("reveal_glow", 128, 128, [](SpriteCanvas& c) {
        // The soft falloff comes from stacking faint discs: radii run from 63 down to 10.5, so the
        // centre lies under sixteen layers and the rim under one.
        for (int i = 0; i < 16; ++i) c.FillCircle(64, 64, 63.f - i * 3.5f, Paint::Solid({1.f, 0.95f, 0.7f, 0.06f}));
    });
}

// ---------------------------------------------------------------------------------------------
// Widget helpers.

constexpr UIBuilder ui{};

// A price button: coin and amount.
UIButton& PriceButton(const std::string& name, Transform& parent, int price, Vector2 pos, Vector2 size) {
    UIButton& b = ui.Button(name, parent, "button_yellow", "", pos, size, 30, nullptr, 2);
    // The coin is placed from the left edge and the label narrowed to make room for it, so the
    // layout follows the button's width: at 150 wide the coin sits at x = -45 and the label gets
    // 80.
    ui.Sprite("Coin", b.transform(), "coin", {-size.x / 2 + 30.f, 2.f}, {34.f, 34.f}, 4);
    ui.Label("Label", b.transform(), std::to_string(price), {16.f, 3.f}, {size.x - 70.f, size.y - 20.f}, 28,
             Color::White(), 5);
    return b;
}

// The reveal's box model: light, body and lid, opened by its "bx_open" state.
GameObject& BuildBoxModel(Transform& parent, const BoxKind& kind) {
    using P = AnimationTrack::Property;
    GameObject& box = ui.Node(std::string("Box_") + kind.key, parent, {0.f, 40.f});
    // The child names Rays, Lid and Glow are the paths the animation tracks below look up.
    // Renaming a child here without its track would leave that part still.
    GameObject& rays = ui.Sprite("Rays", box.transform(), "reveal_rays", {0, 10}, {520, 520}, 0).gameObject();
    GameObject& glow = ui.Sprite("Glow", box.transform(), "reveal_glow", {0, 10}, {420, 420}, 1).gameObject();
    ui.Sprite("Body", box.transform(), std::string("treasure_") + kind.key + "_body", {0, -46}, {256, 144}, 3);
    ui.Sprite("Lid", box.transform(), std::string("treasure_") + kind.key + "_lid", {0, 52}, {256, 112}, 4);
    // The light starts at zero scale because its tracks have their first key at 0.85 s; at full
    // size it would show around the box before the lid moves.
    rays.transform().SetLocalScale(Vector3(0.f));
    glow.transform().SetLocalScale(Vector3(0.f));

    AnimationClip open;
    open.name = "bx_open";
    open.length = 1.6f;
    // Drops in, shakes, the lid flies off in a burst of light, then the box steps back to make
    // room for the cards.
    open.Track("", P::Position).keys = {{0.f, {0, 260, 0}}, {0.25f, {0, 40, 0}}, {1.2f, {0, 40, 0}}, {1.6f, {0, 272, 0}}};
    // Wide and low at 0.25 s is the squash of landing, matched to the moment the position track
    // reaches y = 40. The end scale clears the cards: the body's lower edge lies 118 below the
    // origin, so it ends at 272 - 0.42 * 118, about 222, above the 208 top of a 226-high card
    // centred on the card anchor.
    open.Track("", P::Scale).keys = {{0.f, {0.6f, 0.6f, 1}}, {0.25f, {1.1f, 0.85f, 1}}, {0.35f, {1, 1, 1}},
                                    {0.8f, {1, 1, 1}},       {0.9f, {1.12f, 0.9f, 1}}, {1.f, {1, 1, 1}},
                                    {1.2f, {1, 1, 1}},       {1.6f, {0.42f, 0.42f, 1}}};
    open.Track("", P::Rotation).keys = {{0.35f, {0, 0, 0}},  {0.45f, {0, 0, 7}},  {0.55f, {0, 0, -7}},
                                       {0.65f, {0, 0, 6}},   {0.75f, {0, 0, -5}}, {0.85f, {0, 0, 0}}};
    // The first key equals the lid's resting place set above, and it falls at 0.85 s, when the
    // shaking ends and the light begins to grow. Move one of these and the others must follow.
    open.Track("Lid", P::Position).keys = {{0.85f, {0, 52, 0}}, {1.05f, {60, 190, 0}}, {1.3f, {150, 260, 0}}};
    open.Track("Lid", P::Rotation).keys = {{0.85f, {0, 0, 0}}, {1.3f, {0, 0, -70}}};
    open.Track("Lid", P::Scale).keys = {{1.1f, {1, 1, 1}}, {1.3f, {0, 0, 1}}};
    open.Track("Rays", P::Scale).keys = {{0.85f, {0, 0, 1}}, {1.15f, {1.1f, 1.1f, 1}}, {1.6f, {1, 1, 1}}};
    open.Track("Rays", P::Rotation).keys = {{0.85f, {0, 0, 0}}, {1.6f, {0, 0, 40}}};
    open.Track("Glow", P::Scale).keys = {{0.85f, {0, 0, 1}}, {1.f, {1.3f, 1.3f, 1}}, {1.6f, {0.9f, 0.9f, 1}}};
    box.AddComponent<Animator>().AddState(std::move(open));
    // Left inactive so that a freshly built box does not show; the reveal needs only the model of
    // the box being opened.
    box.SetActive(false);
    return box;
}

// Matches the class name exactly, case included. Any other text, such as a label that has not been
// filled yet, gives the neutral grey the ribbon is also built with.
Color ClassColor(const std::string& carClass) {
    if (carClass == "Agility") return Color::Hex("#22c7e0");
    if (carClass == "Muscle") return Color::Hex("#f2473f");
    return Color::Hex("#a3acba");
}

// Cards tint their class line by the class they show, once filled.
class CardClassTint : public Behaviour {
public:
    // Both point into the same card as this component, so they live and die with it.
    UILabel* label = nullptr;
    UISprite* ribbon = nullptr;
    void LateUpdate() override {
        // Reading the label each frame means whatever fills the card needs to know nothing of the
        // ribbon, and a refilled card gets the right colour without a further call.
        if (label && ribbon) ribbon->color = ClassColor(label->text);
    }
};

const Prefab* RewardCardPrefab() {
    // Registered once and then found by name, so building the view again reuses the same template.
    if (const Prefab* p = Prefabs::Find("UITreasureReward")) return p;
    return Prefabs::Register(Prefab{"UITreasureReward", [](GameObject& root) {
        auto& frame = root.AddComponent<UISprite>();
        frame.spriteName = "panel";
        frame.type = UISprite::Type::Sliced;
        frame.SetDimensions(196.f, 226.f);
        frame.depth = 10;
        UISprite& ribbon =
            ui.Sliced("Ribbon", root.transform(), "round_rect", {0, 84}, {170, 38}, 1, Color::Hex("#a3acba"));
        UISprite& shine = ui.Sprite("Shine", root.transform(), "reveal_glow", {0, 10}, {190, 150}, 1);
        shine.color = {1, 1, 1, 0.7f};
        auto& card = root.AddComponent<UITreasureReward>();
        // The icon's size matches the 176 by 120 card pictures that RegisterTreasureSprites makes,
        // so they are shown without scaling.
        card.treasureIcon = &ui.Sprite("Icon", root.transform(), "", {0, 12}, {176, 120}, 3);
        card.treasureLabel =
            &ui.Label("Label", root.transform(), "", {0, -72}, {170, 52}, 44, Color::Hex("#ffd21f"), 4);
        // Despite its name this label is the class line: CardClassTint reads its text to choose
        // the ribbon's colour.
        card.treasureCarLevel = &ui.Label("Label", ribbon.transform(), "", {0, 2}, {160, 30}, 24, Color::White(), 4);
        auto& tint = root.AddComponent<CardClassTint>();
        tint.label = card.treasureCarLevel;
        tint.ribbon = &ribbon;
        // The card pops from a fifth of its size to full in a quarter of a second; BackOut runs
        // slightly past full size before it settles.
        auto& pop = root.AddComponent<TweenScale>();
        pop.from = Vector3(0.2f);
        pop.to = Vector3(1.f);
        pop.duration = 0.25f;
        pop.method = UITweener::Method::BackOut;
    }});
}

}  // namespace

void RegisterTreasureSprites() {
    // Once: the loading thread registers and draws these before the panels are built, and a
    // second registration would throw the drawn pictures away.
    if (SpriteFactory::Has("reveal_glow")) return;
    // The glow tested above is the last sprite registered here. If the cars file throws, the test
    // still fails on the next call and the work starts again from the beginning.
    std::vector<CarSpec> specs = LoadCarSpecs(DataFiles::Load("cars.json"));
    for (const CarSpec& spec : specs) {
        // The triangles are built now because the specs go away when this function returns.
        // Sharing them keeps copies of the recipe from copying the whole list.
        auto tris = std::make_shared<std::vector<IconTriangle>>(CarTriangles(spec));
        SpriteRecipe r;
        r.width = 176;
        r.height = 120;
        r.pixels = [tris](int w, int h, std::vector<uint8_t>& rgba) { return RenderModelIcon(*tris, w, h, rgba); };
        SpriteFactory::Register("card_" + spec.id, std::move(r));
    }
    for (const BoxKind& kind : kBoxKinds) RegisterBoxParts(kind);
    RegisterRevealLights();
}

MenuGiftView& BuildGiftView(Transform& view, Transform& overlay, MenuPanel* menu) {
    GameObject& root = ui.Node("GiftView", view);
    // The click handlers below keep a plain reference to this component, so it must live as long
    // as the buttons, including the close button, which sits under the overlay and not under this
    // root.
    auto& gift = root.AddComponent<MenuGiftView>();
    gift.menuPanel = menu;
    Transform& t = root.transform();

    // The opening area.
    UISprite& area = ui.Sliced("OpenArea", t, "panel_blue", {-230, 70}, {560, 300}, 0);
    // The opening area has two looks, SelectedLook and EmptyLook, handed over as separate anchors
    // so that the view can switch between them.
    GameObject& unlock = ui.Node("SelectedLook", area.transform());
    ui.Sprite("Glow", unlock.transform(), "reveal_glow", {0, 45}, {260, 260}, 1);
    // Parented to the area and not to SelectedLook, so switching that anchor alone does not hide
    // it.
    gift.selectTreasureSprite = &ui.Sprite("SelectedBox", area.transform(), "treasure_green", {0, 45}, {200, 175}, 3);
    ui.Label("Label", unlock.transform(), "Ready to open!", {0, -62}, {420, 36}, 26, Color::White(), 5);
    gift.openingUnlockAnchor = &unlock;
    GameObject& lock = ui.Node("EmptyLook", area.transform());
    ui.Sprite("Ghost", lock.transform(), "treasure_gray", {0, 45}, {180, 158}, 1, {1, 1, 1, 0.35f});
    ui.Label("Label", lock.transform(), "Pick a box below to open it", {0, -62}, {480, 36}, 24, Color::Hex("#cfe0ff"),
             5);
    gift.openingLockAnchor = &lock;
    UIButton& open =
        ui.Button("OpenButton", area.transform(), "button_green", "OPEN", {0, -108}, {220, 64}, 34, nullptr, 2);
    open.AddOnClick([&gift] { gift.ButtonOpenTreasureBox(); });
    gift.openButton = &open;

    // The buy column.
    UISprite& shop = ui.Sliced("BuyPanel", t, "panel_dark", {350, 70}, {470, 300}, 0);
    ui.Label("Label", shop.transform(), "BUY A BOX", {0, 114}, {300, 40}, 28, Color::White(), 5);
    for (int i = 0; i < 3; ++i) {
        const BoxKind& kind = kBoxKinds[i];
        const float y = 45.f - 72.f * i;
        ui.Sprite("Icon", shop.transform(), std::string("treasure_") + kind.key, {-170, y}, {72, 63}, 2);
        UILabel& name =
            ui.Label("Label", shop.transform(), kind.title, {-50, y}, {170, 40}, 26, Tint(kind.color, 0.35f), 5);
        // With the pivot on its left edge the label's position means where the text starts, so it
        // is placed again: x = -118 is 16 past the icon's right edge at -134. Its 170 width ends
        // at 52, short of the button's left edge at 65.
        name.alignment = UILabel::Alignment::Left;
        name.pivot = {0.f, 0.5f};
        name.transform().SetLocalPosition({-118, y, 0});
        UIButton& buy = PriceButton(std::string("Buy_") + kind.key, shop.transform(), kind.price, {140, y}, {150, 62});
        // Copies the member pointer into the handler and calls it on the shared view. The shop
        // wires the same pointers, so both places buy through the same code.
        buy.AddOnClick([&gift, fn = kind.buy] { (gift.*fn)(); });
    }

    // The four slots.
    for (int i = 0; i < MenuGiftView::kSlots; ++i) {
        // Widget names count from 1 while the view's arrays count from 0: index 2 is Slot3. The
        // click passes the name, so it must keep the form that ButtonTreasureBox expects.
        const std::string n = std::to_string(i + 1);
        UISprite& slot = ui.Sliced("Slot" + n, t, "slot", {-420.f + 280.f * i, -172}, {240, 120}, 0);
        auto& button = slot.gameObject().AddComponent<UIButton>();
        button.AddOnClick([&gift, name = "Slot" + n] { gift.ButtonTreasureBox(name); });
        gift.slotButtons[size_t(i)] = &button;
        GameObject& full = ui.Node("Full", slot.transform());
        ui.Sliced("Frame", full.transform(), "frame_select", {0, 0}, {240, 120}, 1);
        ui.Label("Label", full.transform(), "TAP", {78, -38}, {70, 26}, 20, Color::Hex("#ffd21f"), 5);
        gift.treasureUnlockAnchor[size_t(i)] = &full;
        GameObject& empty = ui.Node("Empty", slot.transform());
        ui.Label("Label", empty.transform(), "EMPTY", {0, 0}, {200, 40}, 26, {1, 1, 1, 0.45f}, 5);
        gift.treasureLockAnchor[size_t(i)] = &empty;
        // The picture is a child of the slot itself, beside Full and Empty, so it has to be shown
        // or hidden apart from those two anchors.
        gift.treasureSprites[size_t(i)] = &ui.Sprite("Box", slot.transform(), "treasure_green", {0, 4}, {120, 105}, 2);
    }

    // The reveal overlay, above everything on the screen.
    UISprite& dim =
        ui.Sprite("RewardResultPanel", overlay, "white", {0.f, 0.f}, {4000.f, 2000.f}, 100, {0.02f, 0.04f, 0.1f, 0.9f});
    dim.raycastTarget = true;  // the menu underneath takes no taps while it shows
    dim.hidesWorldSpace = true;
    GameObject& panel = dim.gameObject();
    ui.Fill(panel);
    ui.Label("Label", panel.transform(), "YOU GOT", {0, 320}, {500, 56}, 44, Color::Hex("#ffd21f"), 5);
    GameObject& boxes = ui.Node("Boxes", panel.transform());
    // Pushed in the table's order, green, purple, orange, which makes the index in treasureBoxes
    // the index of the kind.
    for (const BoxKind& kind : kBoxKinds) gift.treasureBoxes.push_back(&BuildBoxModel(boxes.transform(), kind));
    gift.rewardCardAnchor = &ui.Node("Cards", panel.transform(), {0, 95}).transform();
    gift.rewardCardTemplate = RewardCardPrefab();
    UIButton& close =
        ui.Button("CloseButton", panel.transform(), "button_blue", "OK", {0, -300}, {220, 74}, 36, nullptr, 2);
    close.AddOnClick([&gift] { gift.HideRewardResult(); });
    gift.closeResultButton = &close.gameObject();
    gift.rewardResultPanel = &panel;
    // Hidden last, once its children and the pointers to them are in place.
    panel.SetActive(false);
    return gift;
}

// Adds no state of its own: the offers call the buy handlers of the given view, which must outlive
// these buttons.
void BuildShopView(Transform& view, MenuGiftView& gift) {
    GameObject& root = ui.Node("ShopView", view);
    Transform& t = root.transform();
    for (int i = 0; i < 3; ++i) {
        const BoxKind& kind = kBoxKinds[i];
        UISprite& card =
            ui.Sliced(std::string("Offer_") + kind.key, t, "panel_dark", {-380.f + 380.f * i, 10}, {340, 420}, 0);
        ui.Sliced("Band", card.transform(), "round_rect", {0, 170}, {300, 50}, 1, kind.color);
        ui.Label("Label", card.transform(), kind.title, {0, 172}, {280, 40}, 30, Color::White(), 5);
        ui.Sprite("Glow", card.transform(), "reveal_glow", {0, 50}, {260, 230}, 1);
        ui.Sprite("Box", card.transform(), std::string("treasure_") + kind.key, {0, 50}, {210, 184}, 2);
        ui.Label("Label", card.transform(), kBoxContents[i], {0, -80}, {300, 34}, 22, Color::Hex("#cfe0ff"), 5);
        UIButton& buy = PriceButton(std::string("Buy_") + kind.key, card.transform(), kind.price, {0, -155}, {200, 80});
        // The button names repeat those in the gift view, Buy_green for one, so a search by name
        // alone does not tell the two apart.
        buy.AddOnClick([&gift, fn = kind.buy] { (gift.*fn)(); });
    }
}

// ---------------------------------------------------------------------------------------------
// Screenshots: the gift view with a box chosen, and a reveal after its cards are out.

namespace {

// Frames the scripted steps wait after the menu tap at frame 5, so that the view has slid in
// before anything on it is tapped.
constexpr int kSlideFrames = 70;

// Sets up a game scene on a temporary profile and scripts the taps by frame: view at 5, slot at
// 70, buy at 75, open at 80. An empty slot name skips the slot tap.
void BuildGiftScenario(World& world, int view, const std::string& slot, bool open, bool buyGreen = false) {
    // A throwaway profile: a screenshot never touches the player's own.
    auto& services = platform::Services::Current();
    // The store must be swapped before BuildGameScene, so that the scene reads these values and
    // writes nothing to the player's profile. The other services are dropped, leaving them null.
    services.preferences = std::make_unique<platform::MemoryPreferenceStore>();
    services.analytics.reset();
    services.attribution.reset();
    services.social.reset();
    services.preferences->SetInt("Gold", 1250);
    // One number per slot. Slot2 holds the 3 that the reveal scenario shows as an orange box, and
    // the 0 in third place is the empty slot that the bought green box goes into.
    services.preferences->SetString("PlayerTreasures", "1,3,0,2");
    // A fixed seed set before the scene is built gives the same random draws on each run, so
    // pictures can be compared.
    Random::InitState(7);
    BuildGameScene(world);
    GameObject* managerGo = GameObject::Find("GameManager");
    GameManager* gm = managerGo ? managerGo->GetComponent<GameManager>() : nullptr;
    // The panels are built only when the scene has not already made a menu; a second set would
    // duplicate the widgets.
    if (gm && !gm->menuPanel)
        if (GameObject* canvas = GameObject::Find("UI Root")) WirePanels(*gm, BuildPanels(world, canvas->transform()));

    // Taps the menu's buttons the way a player would: to the gift view, then a box, then open.
    auto& script = world.CreateGameObject("GiftScript").AddComponent<UIScriptedSteps>();
    // The steps run frames later, so they look the menu up again through a Ref each time. If the
    // manager or the menu is gone, the step does nothing.
    auto menu = [manager = Ref<GameManager>(gm)] { return manager ? manager->menuPanel.get() : nullptr; };
    script.At(5, [menu, view] {
        if (MenuPanel* m = menu()) view == MenuPanel::kShop ? m->ButtonShop() : m->ButtonGift();
    });
    if (!slot.empty())
        script.At(kSlideFrames, [menu, slot] {
            if (MenuPanel* m = menu(); m && m->giftView) m->giftView->ButtonTreasureBox(slot);
        });
    if (buyGreen)
        script.At(kSlideFrames + 5, [menu] {
            if (MenuPanel* m = menu(); m && m->giftView) m->giftView->ButtonBuyGreenBox();
        });
    if (open)
        script.At(kSlideFrames + 10, [menu] {
            if (MenuPanel* m = menu(); m && m->giftView) m->giftView->ButtonOpenTreasureBox();
        });
}

}  // namespace

void RegisterGiftScenarios() {
    // Captured at frame 90, ten frames after the last possible step. The box is chosen but not
    // opened, so the opening area shows its selected look.
    Scenarios::Register({"gift",
                         "the gift view: four box slots, one box chosen in the opening area, a green box just bought "
                         "into the first empty slot, the buy column",
                         [](World& w) { BuildGiftScenario(w, MenuPanel::kGift, "Slot2", false, true); },
                         kSlideFrames + 20});
    // The opening tap comes at frame 80 and the capture 230 frames later, at 310, which leaves
    // time for the opening clip and the cards.
    Scenarios::Register({"reveal", "an orange box opened: the box model after its opening, five car cards",
                         [](World& w) { BuildGiftScenario(w, MenuPanel::kGift, "Slot2", true); },
                         kSlideFrames + 10 + 230});
    Scenarios::Register({"shop", "the shop view: the three boxes with their prices",
                         [](World& w) { BuildGiftScenario(w, MenuPanel::kShop, "", false); }, kSlideFrames + 20});
}

}  // namespace td
