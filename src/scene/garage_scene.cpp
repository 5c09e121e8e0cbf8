#include "scene/garage_scene.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "engine/core/engine.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/render/scenario.h"
#include "engine/ui/ui.h"
#include "match/game_manager.h"
#include "progress/catalogue.h"
#include "progress/data_manager.h"
#include "scene/car_templates.h"
#include "scene/game_scene.h"
#include "scene/model_icon.h"
#include "scene/scenes.h"
#include "services/prefab_manager.h"
#include "ui/character.h"
#include "ui/menu_garage_view.h"
#include "ui/menu_gift_view.h"
#include "ui/menu_panel.h"
#include "ui/press_button.h"
#include "ui/scroll_dot.h"
#include "ui/showroom_spot.h"
#include "ui/turn_button.h"
#include "ui/garage_item.h"
#include "ui/ui_mode_car.h"

namespace td {

namespace {

constexpr UIBuilder ui{};
const Color kGold = UIBuilder::Gold();

// ---------------------------------------------------------------------------------------------
// Item templates

constexpr float kCellW = 164.f, kCellH = 192.f;

// The small green "in use" tag in an item's top-right corner.
GameObject& InUseTag(Transform& item) {
    // Sits just inside the corner: centred at x 40 and 76 wide, it ends at 78 of the cell's half
    // width of 82. The caller keeps the returned object in the item's inUseTag.
    UISprite& tag = ui.Sliced("InUse", item, "round_rect", {40, 76}, {76, 26}, 7, Color::Hex("#2fae3f"));
    ui.Label("Label", tag.transform(), "in use", {0, 1}, {70, 22}, 18, Color::White(), 8);
    return tag.gameObject();
}

const Prefab* CarItemPrefab() {
    if (const Prefab* p = Prefabs::Find("UICarItem")) return p;
    return Prefabs::Register(Prefab{"UICarItem", [](GameObject& root) {
        auto& hit = root.AddComponent<UIWidget>();
        hit.SetDimensions(kCellW, kCellH);
        GarageItem& item = root.AddComponent<GarageItem>();
        item.kind = GarageItem::Kind::Car;
        UIButton& tap = root.AddComponent<UIButton>();
        tap.AddOnClick([&item] { item.ButtonSelect(); });
        Transform& t = root.transform();
        item.unselectBg = &ui.Sliced("UnSelectBg", t, "panel_blue", {0, 0}, {kCellW, kCellH}, 0).gameObject();
        GameObject& sel = ui.Node("SelectBg", t);
        ui.Sliced("Glow", sel.transform(), "frame_select", {0, 0}, {kCellW + 14, kCellH + 14}, 0);
        ui.Sliced("Card", sel.transform(), "panel_orange", {0, 0}, {kCellW, kCellH}, 1);
        item.selectBg = &sel;
        item.icon = &ui.Sprite("Icon", t, "car_001", {0, 30}, {150, 102}, 3);
        item.levelLabel =
            &ui.Label("Level", t, "LV.0", {-14, 76}, {124, 28}, 22, Color::White(), 6, UILabel::Alignment::Left);
        GameObject& lock = ui.Node("Lock", t, {46, 62});
        ui.Sprite("Badge", lock.transform(), "circle", {0, 0}, {52, 52}, 4, Color::Hex("#1b2540"));
        ui.Sprite("Icon", lock.transform(), "lock", {0, 2}, {34, 34}, 5);
        item.lockAnchor = &lock;
        item.inUseTag = &InUseTag(t);

        UISprite* fg = nullptr;
        item.chipProgress = &ui.Bar("ChipBar", t, "jdt_04", {8, -30}, {128, 28}, 3, &fg);
        item.chipProgressFg = fg;
        ui.Sprite("Chip", t, "icon_chip", {-62, -30}, {36, 36}, 5);
        item.priceLabel = &ui.Label("Chips", t, "0/0", {10, -29}, {120, 26}, 20, Color::White(), 6);

        UIButton& up = ui.Button(
            "UpgradeButton", t, "button_carupgrade_gray", "", {0, -72}, {144, 50}, 0,
            [&item] { item.ButtonUpgradeOrUnlock(); }, 3);
        item.upgradeButton = &up.gameObject();
        item.buttonBg = up.gameObject().GetComponent<UISprite>();
        item.buttonLabel = &ui.Label("Label", up.transform(), "unlock", {0, 3}, {120, 30}, 24, Color::White(), 6);
        item.canUpButtonColor = Color::White();
        item.cantUpButtonColor = Color::Hex("#c9d1de");
        item.lockSpriteColor = Color(0.25f, 0.28f, 0.36f, 1.f);
    }});
}

const Prefab* WeaponItemPrefab() {
    if (const Prefab* p = Prefabs::Find("UIWeaponItem")) return p;
    return Prefabs::Register(Prefab{"UIWeaponItem", [](GameObject& root) {
        auto& hit = root.AddComponent<UIWidget>();
        hit.SetDimensions(kCellW, kCellH);
        GarageItem& item = root.AddComponent<GarageItem>();
        item.kind = GarageItem::Kind::Gun;
        UIButton& tap = root.AddComponent<UIButton>();
        tap.AddOnClick([&item] { item.ButtonSelect(); });
        Transform& t = root.transform();
        ui.Sliced("Bg", t, "panel_blue", {0, 0}, {kCellW, kCellH}, 0);
        GameObject& sel = ui.Node("SelectBg", t);
        ui.Sliced("Glow", sel.transform(), "frame_select", {0, 0}, {kCellW + 14, kCellH + 14}, 1);
        ui.Sliced("Card", sel.transform(), "panel_orange", {0, 0}, {kCellW, kCellH}, 2);
        item.selectBg = &sel;
        item.icon = &ui.Sprite("Icon", t, "gun_001", {0, 22}, {132, 112}, 3);
        item.levelLabel =
            &ui.Label("Level", t, "LV.0", {-14, 76}, {124, 28}, 22, Color::White(), 6, UILabel::Alignment::Left);
        GameObject& lock = ui.Node("Lock", t, {46, 62});
        ui.Sprite("Badge", lock.transform(), "circle", {0, 0}, {52, 52}, 4, Color::Hex("#1b2540"));
        ui.Sprite("Icon", lock.transform(), "lock", {0, 2}, {34, 34}, 5);
        item.lockAnchor = &lock;
        item.inUseTag = &InUseTag(t);
        UIButton& buy = ui.Button(
            "UpgradeButton", t, "button_yellow", "", {0, -62}, {144, 56}, 0, [&item] { item.ButtonUpgradeOrUnlock(); },
            3);
        ui.Sprite("Coin", buy.transform(), "coin", {-46, 3}, {34, 34}, 4);
        item.priceLabel = &ui.Label("Price", buy.transform(), "0", {16, 3}, {88, 32}, 26, Color::White(), 6);
        item.lockSpriteColor = Color(0.25f, 0.28f, 0.36f, 1.f);
    }});
}

// Page markers follow how far a scroll view's content has moved.
class ScrollPages : public Behaviour {
public:
    Ref<UIScrollView> view;        // a sibling object: held weakly
    std::vector<ScrollDot*> dots;  // our own children
    void LateUpdate() override {
        const UIScrollView* scroll = view.get();
        if (!scroll || dots.empty()) return;
        const UIRect port = scroll->viewport();
        const UIRect content = scroll->contentBounds();
        Transform* moved = scroll->content.get();
        const float scrolled = moved ? moved->localPosition().y - start_ : 0.f;
        if (!started_ && moved) {
            start_ = moved->localPosition().y;
            started_ = true;
        }
        const float travel = std::max(content.height - port.height, 0.f);
        const int page = travel <= 0.f ? 0 : int(std::lround(std::clamp(scrolled / travel, 0.f, 1.f) * float(dots.size() - 1)));
        // A list that shows whole has no pages to mark.
        const bool pages = travel > 1.f;
        for (size_t i = 0; i < dots.size(); ++i)
            if (dots[i]) {
                if (dots[i]->gameObject().activeSelf() != pages) dots[i]->gameObject().SetActive(pages);
                dots[i]->ShowDotTag(int(i) == page);
            }
    }

    // The content was placed anew (the grid laid out for another window): measure from there.
    void Restart() { started_ = false; }

private:
    bool started_ = false;
    // Recorded once, because the content does not rest at zero: Grid places its anchor at a height
    // that depends on the size of the view.
    float start_ = 0.f;
};

// A tab: its bright look (shown while chosen) and its dim, tappable look; `pos` is from the
// right edge of the parent.
void Tab(Transform& parent, const std::string& name, const std::string& text, const std::string& icon, Vector2 pos,
         GameObject*& select, GameObject*& unselect, std::function<void()> onClick, UIAnchor** pins) {
    UISprite& on = ui.Sliced(name + "Select", parent, "button_orange", pos, {230, 74}, 2);
    ui.Sprite("Icon", on.transform(), icon, {-68, 3}, {44, 44}, 1);
    ui.Label("Label", on.transform(), text, {22, 3}, {140, 44}, 34, Color::White(), 6);
    UIButton& off = ui.Button(name + "UnSelect", parent, "button_blue", "", pos, {230, 74}, 0, std::move(onClick), 2);
    off.GetComponent<UISprite>()->color = Color(0.8f, 0.85f, 0.95f, 1.f);
    ui.Sprite("Icon", off.transform(), icon, {-68, 3}, {44, 44}, 1, Color(1, 1, 1, 0.7f));
    ui.Label("Label", off.transform(), text, {22, 3}, {140, 44}, 34, Color::Hex("#dfe8ff"), 6);
    select = &on.gameObject();
    unselect = &off.gameObject();
    pins[0] = &ui.Pin(on, UIBuilder::kRight);
    pins[1] = &ui.Pin(off, UIBuilder::kRight);
}

// A grid's parts, so the garage can lay it out again for another window shape.
struct GridParts {
    UIAnchor* pin = nullptr;
    UIWidget* box = nullptr;
    UIWidget* port = nullptr;
    Transform* anchor = nullptr;
    UIScrollView* scroll = nullptr;
    ScrollPages* pages = nullptr;
    Transform* dots = nullptr;
};

// Where the first row of items sits in a viewport `height` tall.
float FirstRowY(float height) { return height * 0.5f - kCellH * 0.5f - 8.f; }

// A grid's scroll view, `pos` from the right edge of the parent.
GridParts Grid(Transform& parent, const std::string& name, Vector2 pos, Vector2 size, GameObject*& content,
               MenuPanel& menu, bool pressArea) {
    GridParts parts;
    parts.box = &ui.Group(name, parent, pos, 0, size);
    GameObject& root = parts.box->gameObject();
    parts.pin = &ui.Pin(root, UIBuilder::kRight);
    content = &root;
    GameObject& viewGo = ui.Node("ScrollView", root.transform());
    UIWidget& port = viewGo.AddComponent<UIWidget>();
    port.SetDimensions(size.x, size.y);
    port.clipChildren = true;
    parts.port = &port;
    GameObject& anchor = ui.Node("Anchor", viewGo.transform(), {0.f, FirstRowY(size.y)});
    parts.anchor = &anchor.transform();
    UIScrollView& scroll = viewGo.AddComponent<UIScrollView>();
    parts.scroll = &scroll;
    scroll.movement = UIScrollView::Movement::Vertical;
    scroll.content = Ref<Transform>(&anchor.transform());
    // Holding the list keeps the menu from swiping away under the finger.
    if (pressArea) menu.pressArea = &viewGo.AddComponent<PressButton>();

    GameObject& dotsGo = ui.Node("Dots", root.transform(), {size.x * 0.5f + 8.f, 0.f});
    ScrollPages& pages = dotsGo.AddComponent<ScrollPages>();
    pages.view = &scroll;
    for (int i = 0; i < 2; ++i) {
        UISprite& dot =
            ui.Sprite("Dot", dotsGo.transform(), "circle", {0.f, 20.f - 40.f * i}, {18, 18}, 3, Color(1, 1, 1, 0.35f));
        ScrollDot& d = dot.gameObject().AddComponent<ScrollDot>();
        d.dotTag = &ui.Sprite("Tag", dot.transform(), "circle", {0, 0}, {18, 18}, 1, kGold).gameObject();
        pages.dots.push_back(&d);
    }
    parts.pages = &pages;
    parts.dots = &dotsGo.transform();
    return parts;
}

// Resizes a grid's viewport to `height`, its first row back at the top.
void FitGrid(GridParts& g, float height) {
    if (g.box->height == height) return;
    g.box->SetDimensions(g.box->width, height);
    g.port->SetDimensions(g.port->width, height);
    g.anchor->SetLocalPosition({g.anchor->localPosition().x, FirstRowY(height), 0.f});
    g.scroll->RestrictWithinBounds();
    g.pages->Restart();
}

// The garage's parts that move with the window's shape.
struct GarageParts {
    UIWidget* root = nullptr;
    UIAnchor *spot = nullptr, *turnLeft = nullptr, *turnRight = nullptr, *card = nullptr;
    UIAnchor* tabs[4] = {};  // cars on, cars off, guns on, guns off
    GridParts grids[2];
};

constexpr float kLeftX = 275.f;          // the stage's centre from the left edge
constexpr float kGridX = -396.f;         // the grids' centre from the right edge
constexpr float kTabsY = 236.f, kGridY = -20.f;
constexpr Vector2 kGridSize{700.f, 416.f};
constexpr float kTurnGap = 210.f;        // the turn buttons either side of the stage
constexpr float kPortraitWidth = 760.f;  // a standing window's garage column, in its own units
// Canvas units kept free above (the title, the gold) and below (the navigation bar).
constexpr float kTopBand = 96.f, kBottomBand = 136.f;

// Side by side on a lying window: the stage and its card to the left, tabs and grid to the
// right. On a standing one, one column scaled to the window's width: the stage, its card, the
// tabs, and the grid taking the height that is left, so it shows more rows in bigger print.
void LayOutGarage(GarageParts& g, Vector2 view) {
    const int rows = [&g] {
        const PrefabManager* pm = g.root ? Find<PrefabManager>(*g.root) : nullptr;
        const size_t items = pm ? std::max(pm->playerPrefabs.size(), pm->weaponPrefabs.size()) : 8;
        return std::max(2, int((items + 3) / 4));
    }();
    const float k = view.x / kPortraitWidth;
    const float height = view.y / std::max(k, 1e-3f);
    const float top = kTopBand / k, bottom = kBottomBand / k;
    // The column: stage 330, card 128, tabs 74, the grid's rows, and the gaps between them.
    const float fixed = 330.f + 128.f + 74.f + 3.f * 24.f;
    const float room = height - top - bottom - fixed;
    const bool standing = room >= 2.f * 200.f + 16.f;
    auto pin = [](UIAnchor* a, Vector2 point, Vector2 offset) {
        if (!a) return;
        a->point = point;
        a->offset = offset;
    };
    if (!standing) {
        g.root->transform().SetLocalScale(Vector3(1.f));
        pin(g.spot, UIBuilder::kLeft, {kLeftX, 70.f});
        pin(g.turnLeft, UIBuilder::kLeft, {kLeftX - kTurnGap, 70.f});
        pin(g.turnRight, UIBuilder::kLeft, {kLeftX + kTurnGap, 70.f});
        pin(g.card, UIBuilder::kLeft, {kLeftX, -168.f});
        for (int i = 0; i < 4; ++i) pin(g.tabs[i], UIBuilder::kRight, {kGridX + (i < 2 ? -122.f : 122.f), kTabsY});
        for (GridParts& grid : g.grids) {
            pin(grid.pin, UIBuilder::kRight, {kGridX, kGridY});
            FitGrid(grid, kGridSize.y);
        }
        return;
    }
    g.root->SetDimensions(kPortraitWidth, height);
    g.root->transform().SetLocalScale(Vector3(k, k, 1.f));
    const float gridHeight = std::min(room, float(rows) * 200.f + 16.f);
    // What the grid does not need is shared above and below the column.
    float y = -top - (room - gridHeight) * 0.5f;
    // The car stands above the spot and its stage reaches a little below it.
    const float stageY = y - 220.f;
    pin(g.spot, UIBuilder::kTop, {0.f, stageY});
    pin(g.turnLeft, UIBuilder::kTop, {-kTurnGap - 20.f, stageY});
    pin(g.turnRight, UIBuilder::kTop, {kTurnGap + 20.f, stageY});
    y -= 330.f + 24.f;
    pin(g.card, UIBuilder::kTop, {0.f, y - 64.f});
    y -= 128.f + 24.f;
    for (int i = 0; i < 4; ++i) pin(g.tabs[i], UIBuilder::kTop, {i < 2 ? -122.f : 122.f, y - 37.f});
    y -= 74.f + 24.f;
    for (GridParts& grid : g.grids) {
        pin(grid.pin, UIBuilder::kTop, {-10.f, y - gridHeight * 0.5f});
        FitGrid(grid, gridHeight);
    }
}

// ---------------------------------------------------------------------------------------------
// Models of the catalogue, captured once per template.

struct CatalogueModels {
    // Pairs of catalogue id and captured model, in catalogue order; icon names and the order of
    // the showroom's cars and guns follow from it.
    std::vector<std::pair<std::string, ModelNode>> cars, guns;
};

CatalogueModels Models(World& world) {
    CatalogueModels out;
    // While the scene is being built nothing has woken yet: the lookup is found by its object.
    PrefabManager* pm = world.GetService<PrefabManager>();
    if (!pm)
        if (GameObject* go = world.Find("PrefabManager")) pm = go->GetComponent<PrefabManager>();
    if (pm) {
        for (const PlayerData& car : pm->playerPrefabs)
            if (const Prefab* p = Prefabs::Find(car.prefab)) out.cars.push_back({car.id, CaptureTemplate(world, *p)});
        for (const GunData& gun : pm->weaponPrefabs)
            if (const Prefab* p = Prefabs::Find(gun.prefab)) out.guns.push_back({gun.id, CaptureTemplate(world, *p)});
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

void RegisterGarageSprites(World& world) {
    // Second names for existing sprites. The car item's chip bar asks for jdt_04 and its button
    // for button_carupgrade_gray.
    SpriteFactory::Alias("jdt_02", "bar_fill_green");
    SpriteFactory::Alias("jdt_04", "bar_fill_blue");
    SpriteFactory::Alias("button_carupgrade", "button_green");
    SpriteFactory::Alias("button_carupgrade_gray", "button_gray");
    const CatalogueModels models = Models(world);
    auto add = [](const std::string& name, const ModelNode& model, int w, int h) {
        // The recipe's drawing function runs after this call has returned and the captured models
        // are gone, so it shares ownership of the triangles instead of pointing into the model.
        auto tris = std::make_shared<std::vector<IconTriangle>>(ModelTriangles(model));
        // A model without geometry registers no sprite under its name.
        if (tris->empty()) return;
        SpriteRecipe r;
        r.width = w;
        r.height = h;
        r.pixels = [tris](int pw, int ph, std::vector<uint8_t>& rgba) { return RenderModelIcon(*tris, pw, ph, rgba); };
        SpriteFactory::Register(name, std::move(r));
    };
    // The sizes keep nearly the shape of the items' icon widgets, so the pictures are not visibly
    // stretched: 220 by 150 for a widget of 150 by 102, and below it 160 by 136 for one of 132 by
    // 112.
    for (const auto& [id, model] : models.cars) add("car_" + id, model, 220, 150);
    for (const auto& [id, model] : models.guns) add("gun_" + id, model, 160, 136);
}

// Builds every car of the catalogue at once, each with its own copy of every gun, all switched
// off, and leaves the choice to the returned UIModeCar. Three cars and four guns make twelve gun
// copies, so the cost grows with the product. The models stand in the world under a root of their
// own, not under the UI spot, which is tied to them at the end.
UIModeCar* BuildShowroom(World& world, Transform& spot, const std::string& name) {
    const CatalogueModels models = Models(world);
    GameObject& root = world.CreateGameObject(name);
    // A low round stage under the car.
    {
        MeshBuilder stage;
        stage.Cylinder({0.f, -0.14f, 0.f}, 3.1f, 0.22f, Color::Hex("#26324d"), 40);
        stage.Cylinder({0.f, -0.02f, 0.f}, 2.9f, 0.04f, Color::Hex("#3d5aa8"), 40);
        GameObject& go = GameObject::Create("Stage", &root.transform());
        go.AddComponent<MeshFilter>(stage.Build(name + " stage"));
        go.AddComponent<MeshRenderer>(Material::Lit()).castShadows = false;
    }
    // A sibling of the stage, so turning it moves the cars and leaves the stage still.
    GameObject& turntable = GameObject::Create("Turntable", &root.transform());
    turntable.transform().SetLocalEulerAngles({0.f, -40.f, 0.f});
    UIModeCar& showroom = turntable.AddComponent<UIModeCar>();
    for (const auto& [carId, carModel] : models.cars) {
        GameObject& car = BuildModelCopy(carModel, turntable.transform());
        car.SetName("Car_" + carId);
        Character& look = car.AddComponent<Character>();
        // Must come before the guns are added below, or their renderers would be collected as part
        // of the car's own.
        car.GetComponentsInChildren<MeshRenderer>(look.charMeshes, true);
        Matrix4x4 mount(1.f);
        // Fills mount with the node's matrix if the model has one. Only its translation, column 3,
        // is used; a car without the node carries its guns at its own origin.
        const bool hasMount = FindModelNode(carModel, kCarGunMountName, mount);
        GameObject& guns = GameObject::Create("Guns", &car.transform());
        if (hasMount) guns.transform().SetLocalPosition(Vector3(mount[3]));
        UIModeWeapon& weapons = car.AddComponent<UIModeWeapon>();
        for (const auto& [gunId, gunModel] : models.guns) {
            GameObject& gun = BuildModelCopy(gunModel, guns.transform());
            gun.SetName("Gun_" + gunId);
            // Guns and cars are appended in catalogue order, so an index into these lists matches
            // the position among the captured models.
            gun.SetActive(false);
            weapons.weapons.push_back(&gun);
        }
        car.SetActive(false);
        showroom.cars.push_back(&car);
    }
    // The spot is a UI object and the showroom is not its child, so hiding the view would not hide
    // the models by itself; this component holds the link.
    ShowroomSpot& tie = spot.gameObject().AddComponent<ShowroomSpot>();
    tie.model = &root;
    // Starts the models in the state the spot has at this moment, so a view built hidden does not
    // begin with a car on show.
    root.SetActive(spot.gameObject().activeInHierarchy());
    return &showroom;
}

void BuildGarageView(World& world, Transform& view, MenuPanel& menu, Vector2 canvas) {
    RegisterGarageSprites(world);
    // The stage and its card keep to the left of the view, the tabs and grids to the right; a
    // wider window opens the room between them, up to a block 1440 wide (beyond that the stage
    // would sit where the camera's perspective stretches it). A standing window stacks them.
    auto parts = std::make_shared<GarageParts>();
    GarageParts& g = *parts;
    g.root = &ui.Group("GarageView", view, {0.f, 0.f}, 0, canvas);
    GameObject& root = g.root->gameObject();
    UIAnchor& fill = ui.Fill(root);
    fill.maxSize = {1440.f, 0.f};
    Transform& t = root.transform();
    MenuGarageView& garage = view.gameObject().AddComponent<MenuGarageView>();
    garage.menu = &menu;
    menu.garage = &garage;

    // The showroom: the car on its stage, turned while a turn button is held.
    GameObject& spot = ui.Node("GarageModeCar", t, {kLeftX, 70.f});
    g.spot = &ui.Pin(spot, UIBuilder::kLeft);
    garage.garageModeCar = BuildShowroom(world, spot.transform(), "GarageShowroom");
    for (int side = 0; side < 2; ++side) {
        const bool left = side == 0;
        UIButton& b = ui.Button(left ? "TurnLeft" : "TurnRight", t, "button_round", "",
                                {kLeftX + (left ? -kTurnGap : kTurnGap), 70.f}, {84, 84}, 0, nullptr, 3);
        b.GetComponent<UISprite>()->type = UISprite::Type::Simple;
        (left ? g.turnLeft : g.turnRight) = &ui.Pin(b, UIBuilder::kLeft);
        // Hold to turn the model: a turning arrow, not a previous/next chevron.
        ui.Sprite("Arrow", b.transform(), left ? "icon_turn_left" : "icon_turn_right", {0, 0}, {54, 54}, 1);
        TurnButton& turn = b.gameObject().AddComponent<TurnButton>();
        turn.isLeft = left;
        turn.garage = &garage;
    }

    // The current car's class and stats.
    UISprite& card = ui.Sliced("Attributes", t, "panel_dark", {kLeftX, -168.f}, {470, 128}, 1);
    g.card = &ui.Pin(card, UIBuilder::kLeft);
    ui.Label("ClassCaption", card.transform(), "CLASS", {-150, 36}, {120, 30}, 24, Color::Hex("#9fb4e0"), 3,
             UILabel::Alignment::Left);
    garage.carModeLabel =
        &ui.Label("Class", card.transform(), "Common", {40, 36}, {260, 36}, 32, kGold, 3, UILabel::Alignment::Left);
    ui.Label("PowerCaption", card.transform(), "POWER", {-150, -2}, {120, 28}, 22, Color::White(), 3,
             UILabel::Alignment::Left);
    garage.powerProgress = &ui.Bar("Power", card.transform(), "bar_fill_red", {60, -2}, {270, 26}, 2);
    ui.Label("SpeedCaption", card.transform(), "SPEED", {-150, -38}, {120, 28}, 22, Color::White(), 3,
             UILabel::Alignment::Left);
    garage.speedProgress = &ui.Bar("Speed", card.transform(), "bar_fill_yellow", {60, -38}, {270, 26}, 2);

    // Tabs and their grids.
    Tab(t, "TabCar", "CARS", "icon_garage", {kGridX - 122.f, kTabsY}, garage.tabCarSelect, garage.tabCarUnSelect,
        [&garage] { garage.ButtonTabCar(); }, &g.tabs[0]);
    Tab(t, "TabWeapon", "GUNS", "icon_battle", {kGridX + 122.f, kTabsY}, garage.tabWeaponSelect,
        garage.tabWeaponUnSelect, [&garage] { garage.ButtonTabWeapon(); }, &g.tabs[2]);
    g.grids[0] = Grid(t, "ContentCar", {kGridX, kGridY}, kGridSize, garage.contentCar, menu, true);
    g.grids[1] = Grid(t, "ContentWeapon", {kGridX, kGridY}, kGridSize, garage.contentWeapon, menu, false);
    garage.carScrollAnchor = g.grids[0].anchor;
    garage.weaponScrollAnchor = g.grids[1].anchor;
    // Every time the view takes the window's size: the parts are the view's own children, so
    // they live as long as the anchor that keeps this.
    fill.onApplied = [parts](Vector2 size) { LayOutGarage(*parts, size); };
    // An opened box pays chips: every car item shows its new count at once.
    if (menu.giftView) menu.giftView->updateCarUIItemSelect = [&garage] { garage.UpdateCarUIItemSelect(); };
    garage.carItemTemplate = CarItemPrefab();
    garage.weaponItemTemplate = WeaponItemPrefab();
}

// ---------------------------------------------------------------------------------------------
// Screenshots: the real game scene, the garage reached through its navigation button.

namespace {

// Opens the garage at 5 and returns the script so that a caller can chain its own steps. Those
// must come later than the tap; both users below start at 60.
UIScriptedSteps& BuildGarageScenario(World& world) {
    BuildGameScene(world);
    return world.CreateGameObject("GarageScript").AddComponent<UIScriptedSteps>().TapAt(5, "Nav_Garage");
}

}  // namespace

void RegisterGarageScenarios() {
    Scenarios::Register({"garage",
                         "the garage: car 002 just unlocked with its chips, now the only highlighted card and in use, "
                         "on its stage with its class and stats",
                         [](World& w) {
                             UIScriptedSteps& script = BuildGarageScenario(w);
                             script.At(60, [steps = &script] {
                                 // Chips as a box would pay them, then the card's own unlock button.
                                 DataManager* dm = Find<DataManager>(*steps);
                                 GameManager* gm = Find<GameManager>(*steps);
                                 MenuPanel* menu = gm ? gm->menuPanel.get() : nullptr;
                                 MenuGarageView* garage = menu ? menu->garage.get() : nullptr;
                                 const Catalogue* catalogue = dm ? Find<Catalogue>(*dm) : nullptr;
                                 if (!catalogue || !garage || garage->carUIItems.size() < 2) return;
                                 const CarLevelDataConfigItem* entry =
                                     catalogue->GetCarLevelData("002", dm->GetCarLevelById("002"));
                                 dm->UpdateCarChip("002", entry ? int(std::ceil(entry->level_upgrade_cost_ticket)) : 0);
                                 garage->UpdateCarUIItemSelect();
                                 garage->carUIItems[1]->ButtonUpgradeOrUnlock();
                             });
                         },
                         90});
    Scenarios::Register({"garage-guns", "the garage's gun tab: four guns with their prices",
                         [](World& w) { BuildGarageScenario(w).TapAt(60, "TabWeaponUnSelect"); }, 110});
}

}  // namespace td
