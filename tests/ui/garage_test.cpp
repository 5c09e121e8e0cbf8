// The garage: the two grids, unlocking and upgrading with chips and gold, selection and its
// showrooms, the refusals, the refresh after a box, the tabs and the thumbnails.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "engine/audio/audio_engine.h"
#include "engine/input/input.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/ui.h"
#include "match/game_manager.h"
#include "platform/file_preference_store.h"
#include "progress/catalogue.h"
#include "progress/data_manager.h"
#include "scene/car_templates.h"
#include "scene/garage_scene.h"
#include "scene/gun_templates.h"
#include "scene/services_scene.h"
#include "services/sound_manager.h"
#include "support/fake_outside_services.h"
#include "support/headless_world.h"
#include "ui/character.h"
#include "ui/menu_panel.h"
#include "ui/menu_battle_view.h"
#include "ui/menu_garage_view.h"
#include "ui/turn_button.h"
#include "ui/garage_item.h"
#include "ui/ui_mode_car.h"
#include "ui/upgrade_panel.h"

namespace td {
namespace {

using testing::HeadlessWorld;
using testing::OutsideFakes;

// Builds a working garage in a headless world, presses the buttons on its cards and checks what
// follows in the cards, the stored data, the recorded sounds, the reported events and the two
// showrooms. Setup has a fixed order: preferences first, then the scene, then an editable copy of
// the catalogue tables, then one frame, and last the clearing of both recordings. Tests change
// prices, levels or chips underneath the view, so they usually refresh the cards by hand before
// pressing anything. Cars are paid for with chips and guns with gold, and owned items become the
// current ones shown in both showrooms.
struct GarageFixture {
    HeadlessWorld hw;
    OutsideFakes fakes;
    // Installed by the member initialiser, so the recording backend is in place before the
    // constructor body builds the services that play through it.
    RecordingAudioBackend& audio = AudioEngine::UseRecording();
    MenuPanel* menu = nullptr;
    GameManager* gm = nullptr;
    // Owned by the fixture, so a price edited in one test or one table row is gone when the next
    // fixture is built.
    GameConfig config;

    // `setup` runs on the preferences before anything wakes.
    explicit GarageFixture(const std::function<void(platform::MemoryPreferenceStore&)>& setup = {}) {
        // The default argument is an empty function, and calling one throws, hence the test.
        if (setup) setup(hw.prefs());
        hw.BuildScene([&](World& w) {
            RegisterWeaponTemplates();
            RegisterCarTemplates();
            BuildServices(w);
            gm = &w.CreateGameObject("GameManager").AddComponent<GameManager>();
            GameObject& ui = w.CreateGameObject("UI");
            ui.AddComponent<UIRoot>();
            GameObject& menuGo = GameObject::Create("Menu", &ui.transform());
            menu = &menuGo.AddComponent<MenuPanel>();
            GameObject& toast = GameObject::Create("Toast", &menuGo.transform());
            menu->toastObj = &toast;
            menu->toastLabel = &toast.AddComponent<UILabel>();
            toast.SetActive(false);
            GameObject& battle = GameObject::Create("Battle", &menuGo.transform());
            menu->battle = &battle.AddComponent<MenuBattleView>();
            // The battle showroom has to exist before the garage is finished, because the garage
            // view is handed the same room below. That shared pointer is how a choice made in the
            // garage also changes the battle view's car.
            menu->battle->battleModeCar = BuildShowroom(w, battle.transform(), "BattleShowroom");
            GameObject& view = GameObject::Create("Garage", &menuGo.transform());
            BuildGarageView(w, view.transform(), *menu, {1280.f, 720.f});
            menu->garage->battleModeCar = menu->battle->battleModeCar;
        });
        // The catalogue service only exists once the scene is built, so the copy is taken here.
        // Pointing the service at the copy is what makes edits through CarLevel and GunLevel
        // visible to the code under test.
        config = *World::Current()->GetService<Catalogue>()->tables;
        World::Current()->GetService<Catalogue>()->tables = &config;
        // Startup gets its frame before the recordings are cleared, so Played and Sent count only
        // what a test causes.
        hw.StepFrame();
        audio.ClearPlayed();
        fakes.log->Clear();
    }
    DataManager& dm() { return *World::Current()->GetService<DataManager>(); }
    // Takes the one-based number used in the ids: Car(2) is index 1, id "002". Zero wraps to a
    // huge index, and at() throws instead of reading out of bounds.
    GarageItem& Car(int n) { return *menu->garage->carUIItems.at(size_t(n - 1)); }
    GarageItem& Gun(int n) { return *menu->garage->weaponUIItems.at(size_t(n - 1)); }
    // Only the car number is shifted by one; the level is a direct index. Row 0 holds the price of
    // the unlock and row 3 the price of going from 3 to 4. The result is a reference, so assigning
    // to its fields edits the fixture's table.
    CarLevelDataConfigItem& CarLevel(int n, int level) {
        return config.carDataConfig.items.at(size_t(n - 1)).levels.at(size_t(level));
    }
    GunLevelDataConfigItem& GunLevel(int n, int level) {
        return config.gunDataConfig.items.at(size_t(n - 1)).levels.at(size_t(level));
    }
    // Sets an absolute amount through an interface that takes a difference: with 15 chips held and
    // 10 wanted, it passes -5.
    void SetChips(const std::string& id, int chips) { dm().UpdateCarChip(id, chips - dm().GetCarChip(id)); }
    // The caller names a field of SoundManager, and the clip it holds is counted by name. Two
    // fields whose clips shared a name would be counted together.
    int Played(AudioClipPtr SoundManager::*clip) { return audio.CountPlayed((World::Current()->GetService<SoundManager>()->*clip)->name()); }
    bool Sent(const std::string& key) {
        // Matches the key as the first argument of a logged call. The bracket before it and the
        // comma or bracket after it stop a key from matching a longer one that merely begins the
        // same way.
        for (const std::string& call : fakes.log->calls)
            if (call.find("(" + key + ",") != std::string::npos || call.find("(" + key + ")") != std::string::npos)
                return true;
        return false;
    }
    // A missing room, no current car and an inactive car all give an empty string, so a comparison
    // with a car name fails with a readable message instead of crashing.
    static std::string Shown(const Ref<UIModeCar>& room) {
        GameObject* car = room ? room->GetCurrentCar() : nullptr;
        return car && car->activeSelf() ? car->name() : "";
    }
    // Returns the first active gun on the current car, in the order of its weapons list.
    static std::string ShownGun(const Ref<UIModeCar>& room) {
        GameObject* car = room ? room->GetCurrentCar() : nullptr;
        if (!car) return "";
        for (GameObject* gun : car->GetComponent<UIModeWeapon>()->weapons)
            if (gun->activeSelf()) return gun->name();
        return "";
    }
};

TEST(Garage, GridsHoldTheCatalogueInFourColumns) {
    GarageFixture f;
    // The sizes are asserted, not just expected, because the lines below index into these lists.
    ASSERT_EQ(f.menu->garage->carUIItems.size(), 9u);
    ASSERT_EQ(f.menu->garage->weaponUIItems.size(), 4u);
    ASSERT_EQ(f.menu->garage->garageModeCar->cars.size(), 9u);
    ASSERT_EQ(f.menu->garage->garageModeCar->cars[0]->GetComponent<UIModeWeapon>()->weapons.size(), 4u);
    // Columns are 172 apart and centred on zero, so column 3 is at -258 + 3 * 172 = 258. Rows step
    // down by 200: index 7 is column 3 of row 1, and index 8 starts row 2 at -400.
    const struct {
        size_t index;
        float x, y;
    } cases[] = {{0, -258, 0}, {3, 258, 0}, {4, -258, -200}, {7, 258, -200}, {8, -258, -400}};
    for (const auto& c : cases) {
        const Vector3 p = f.menu->garage->carUIItems[c.index]->transform().localPosition();
        EXPECT_FLOAT_EQ(p.x, c.x) << c.index;
        EXPECT_FLOAT_EQ(p.y, c.y) << c.index;
    }
    EXPECT_FLOAT_EQ(f.menu->garage->weaponUIItems[3]->transform().localPosition().x, 258.f);
    for (int n = 1; n <= 9; ++n) EXPECT_EQ(f.Car(n).id, "00" + std::to_string(n));
    EXPECT_EQ(f.Car(3).icon->spriteName, "car_003");
    EXPECT_EQ(f.Gun(4).icon->spriteName, "gun_004");
    // Building again adds nothing: the grids are made once.
    f.menu->garage->InitGarage();
    EXPECT_EQ(f.menu->garage->carUIItems.size(), 9u);
}

TEST(Garage, CarUpgradeButtonSpendsChipsOnlyWhenThereAreEnough) {
    struct Case {
        const char* name;
        float cost;
        // Chips are whole while a price may be fractional. The comparison uses the full price, so
        // 12 chips do not meet 12.5; 13 do, and the expected remainder of 1 means 12 are taken.
        int chips, level;
        // Not simply the opposite of refused: at the top level the press is accepted but nothing
        // is bought.
        bool paid;
        int chipsAfter, levelAfter;
    } cases[] = {
        {"short of the unlock", 10.f, 7, 0, false, 7, 0},
        {"exactly the unlock", 10.f, 10, 0, true, 0, 1},
        {"half a chip short", 12.5f, 12, 0, false, 12, 0},
        {"a fractional price", 12.5f, 13, 0, true, 1, 1},
        {"an upgrade", 20.f, 25, 3, true, 5, 4},
        {"the top level", 5.f, 20, 10, false, 20, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GarageFixture f;
        // Written straight into the map, so no purchase is needed to reach the level. The price
        // below then goes into the row for that same level, the one the next upgrade reads.
        f.dm().carLevelData["002"] = c.level;
        f.CarLevel(2, c.level).level_upgrade_cost_ticket = c.cost;
        f.SetChips("002", c.chips);
        f.menu->garage->UpdateCarUIItemSelect();
        // Read after the setup, so saves made while preparing the case are not counted.
        const int savesBefore = f.hw.prefs().saveCount;
        f.Car(2).ButtonUpgradeOrUnlock();
        // At the top level 20 chips against a cost of 5 is no refusal, so one save is expected
        // although chips and level stay as they were, and neither sound plays.
        const bool refused = float(c.chips) < c.cost;
        EXPECT_EQ(f.hw.prefs().saveCount - savesBefore, refused ? 0 : 1) << "one action, one save";
        EXPECT_EQ(f.dm().GetCarChip("002"), c.chipsAfter);
        EXPECT_EQ(f.dm().GetCarLevelById("002"), c.levelAfter);
        EXPECT_EQ(f.Played(&SoundManager::unlockOrUpgradeSound), c.paid ? 1 : 0);
        EXPECT_EQ(f.Played(&SoundManager::buttonWrongSound), refused ? 1 : 0);
        // The level before the press decides which event goes out: an unlock starts from 0, an
        // upgrade from anything higher. Both share one sound.
        EXPECT_EQ(f.Sent("GetNewCar"), c.paid && c.level == 0);
        EXPECT_EQ(f.Sent("UpgradeCar"), c.paid && c.level > 0);
        // Whatever was not refused re-selects the item; an owned car becomes the current one.
        const bool current = !refused && c.levelAfter > 0;
        EXPECT_EQ(DataManager::CurrentPlayerId(), current ? "002" : "001");
        EXPECT_EQ(GarageFixture::Shown(f.menu->garage->garageModeCar), current ? "Car_002" : "Car_001");
        EXPECT_EQ(GarageFixture::Shown(f.menu->battle->battleModeCar), current ? "Car_002" : "Car_001");
    }
}

TEST(Garage, LockedCarShowsItsChipsGreyAndLocked) {
    GarageFixture f;
    f.CarLevel(2, 0).level_upgrade_cost_ticket = 10.f;
    f.SetChips("002", 7);
    f.menu->garage->UpdateCarUIItemSelect();
    GarageItem& car = f.Car(2);
    EXPECT_EQ(car.priceLabel->text, "7/10");
    EXPECT_FLOAT_EQ(car.chipProgress->value(), 0.7f);
    EXPECT_EQ(car.chipProgressFg->spriteName, "jdt_04");
    EXPECT_EQ(car.buttonBg->spriteName, "button_carupgrade_gray");
    // The button component keeps a normal sprite of its own besides the background's, so both have
    // to turn grey.
    EXPECT_EQ(car.upgradeButton->GetComponent<UIButton>()->normalSprite, "button_carupgrade_gray");
    EXPECT_EQ(car.buttonLabel->text, "unlock");
    EXPECT_EQ(car.buttonLabel->color, car.cantUpButtonColor);
    EXPECT_EQ(car.levelLabel->text, "LV.0");
    EXPECT_TRUE(car.lockAnchor->activeSelf());
    EXPECT_EQ(car.icon->color, car.lockSpriteColor);

    // Exactly the price is enough: 10 of 10 switches the bar, the button and the label colour
    // together.
    f.SetChips("002", 10);
    f.menu->garage->UpdateCarUIItemSelect();
    EXPECT_EQ(car.chipProgressFg->spriteName, "jdt_02");
    EXPECT_EQ(car.buttonBg->spriteName, "button_carupgrade");
    EXPECT_EQ(car.buttonLabel->color, car.canUpButtonColor);
    f.Car(2).ButtonUpgradeOrUnlock();
    // No refresh is called after the press, so these checks also show that the purchase updates
    // the card by itself.
    EXPECT_EQ(car.buttonLabel->text, "upgrade");
    EXPECT_EQ(car.levelLabel->text, "LV.1");
    EXPECT_FALSE(car.lockAnchor->activeSelf());
    EXPECT_EQ(car.icon->color, Color::White());
    EXPECT_TRUE(car.selectBg->activeSelf());
    // A fraction stays visible in the price text, while the whole price 10 above is shown without
    // decimals.
    EXPECT_EQ(ChipCostText(12.5f), "12.5");
}

TEST(Garage, GunIsBoughtWithExactlyItsPrice) {
    // The two amounts lie on either side of the price: 500 is spent down to 0, and 499 is refused
    // and left untouched.
    for (int gold : {500, 499}) {
        SCOPED_TRACE(gold);
        GarageFixture f([gold](auto& prefs) { prefs.SetInt("Gold", gold); });
        f.GunLevel(3, 0).level_upgrade_coincost = 500;
        // The price was changed in the table after the card was filled, so the card has to read it
        // again before its label can show 500.
        f.Gun(3).Refresh();
        EXPECT_EQ(f.Gun(3).priceLabel->text, "500");
        const int savesBefore = f.hw.prefs().saveCount;
        f.Gun(3).ButtonUpgradeOrUnlock();
        const bool paid = gold >= 500;
        EXPECT_EQ(f.hw.prefs().saveCount - savesBefore, paid ? 1 : 0) << "one action, one save";
        EXPECT_EQ(DataManager::Gold(), paid ? 0 : 499);
        EXPECT_EQ(f.dm().GetGunLevelById("003"), paid ? 1 : 0);
        EXPECT_EQ(DataManager::CurrentWeaponId(), paid ? "003" : "001");
        EXPECT_EQ(GarageFixture::ShownGun(f.menu->garage->garageModeCar), paid ? "Gun_003" : "Gun_001");
        EXPECT_EQ(GarageFixture::ShownGun(f.menu->battle->battleModeCar), paid ? "Gun_003" : "Gun_001");
        EXPECT_EQ(f.Played(&SoundManager::buttonWrongSound), paid ? 0 : 1);
        EXPECT_EQ(f.Sent("GetNewWeapon"), paid);
        EXPECT_EQ(f.Gun(3).lockAnchor->activeSelf(), !paid);
        // A bought gun is current, so the highlight moves to it; a refusal leaves it alone.
        EXPECT_EQ(f.Gun(1).selectBg->activeSelf(), !paid);
        EXPECT_EQ(f.Gun(3).selectBg->activeSelf(), paid);
    }
}

// The game killed during an unlock: at the end of its save (the file replaced) the chips are
// spent and the car unlocked; in the middle of it (written, not yet in place) neither.
TEST(Garage, AKillDuringAnUnlockLeavesAllOfItOrNone) {
    namespace fs = std::filesystem;
    using Stage = platform::FilePreferenceStore::SaveStage;
    for (Stage stage : {Stage::Replaced, Stage::Written}) {
        const bool done = stage == Stage::Replaced;
        SCOPED_TRACE(done ? "after the save" : "during the save");
        // The process id and the suffix keep parallel runs and the two stages out of each other's
        // directory.
        const fs::path dir =
            fs::temp_directory_path() / ("td-unlock-kill-" + std::to_string(::getpid()) + (done ? "-a" : "-b"));
        fs::remove_all(dir);
        // The block runs in a child process, so ending it abruptly leaves the test alive to
        // inspect the files it wrote.
        EXPECT_EXIT(
            {
                GarageFixture f([&](auto&) {
                    // The file store replaces the one in memory during the preference setup,
                    // before the scene that loads from it is built.
                    platform::Services::Current().preferences = std::make_unique<platform::FilePreferenceStore>(dir);
                });
                f.CarLevel(2, 0).level_upgrade_cost_ticket = 10.f;
                f.SetChips("002", 15);
                platform::FilePreferenceStore::testHook = [stage](Stage at) {
                    // The hook is installed only after the chips are set, so the first save to
                    // reach the stage is the unlock's. _exit skips destructors and exit handlers,
                    // so nothing is written on the way out. Code 7 proves the stage was reached; 8
                    // means the press returned without it, which fails the test.
                    if (at == stage) ::_exit(7);
                };
                f.Car(2).ButtonUpgradeOrUnlock();
                ::_exit(8);
            },
            ::testing::ExitedWithCode(7), "");
        // A new store on the same directory sees only what reached the disk, as the next launch
        // would.
        platform::FilePreferenceStore after(dir);
        // 15 chips less the price of 10 leaves 5. The default of -1 tells a missing entry apart
        // from either outcome.
        EXPECT_EQ(after.GetInt("CarChipData_002", -1), done ? 5 : 15);
        EXPECT_EQ(after.GetString("CarLevelData").find("002,1") != std::string::npos, done);
        EXPECT_EQ(after.GetString("CurrentCharId", "001"), done ? "002" : "001");
        fs::remove_all(dir);
    }
}

// Which items of a grid show their highlight and their "in use" tag, as "highlighted|in use".
template <typename Item>
std::string Marks(const std::vector<Item*>& items, GameObject* Item::*highlight) {
    // One character per item in grid order, '#' for active. With car 2 in use and car 6
    // highlighted, nine cars give ".....#...|.#.......".
    std::string lit, used;
    for (Item* item : items) {
        const bool on = (item->*highlight)->activeSelf();
        lit += on ? '#' : '.';
        used += item->inUseTag->activeSelf() ? '#' : '.';
    }
    return lit + "|" + used;
}

TEST(Garage, OneHighlightAndOneInUseTagAfterEveryPurchase) {
    GarageFixture f([](auto& prefs) { prefs.SetInt("Gold", 1000); });
    auto cars = [&] { return Marks(f.menu->garage->carUIItems, &GarageItem::selectBg); };
    auto guns = [&] { return Marks(f.menu->garage->weaponUIItems, &GarageItem::selectBg); };
    EXPECT_EQ(cars(), "#........|#........");
    EXPECT_EQ(guns(), "#...|#...");

    // Unlocking car 2 makes it current: the old card loses its highlight and its tag.
    f.CarLevel(2, 0).level_upgrade_cost_ticket = 10.f;
    f.SetChips("002", 10);
    f.menu->garage->UpdateCarUIItemSelect();
    f.Car(2).ButtonUpgradeOrUnlock();
    EXPECT_EQ(cars(), ".#.......|.#.......");

    // Tapping a locked car highlights it but the tag stays on the car the next match takes;
    // upgrading the current car from there moves the highlight back to it.
    f.Car(6).ButtonSelect();
    EXPECT_EQ(cars(), ".....#...|.#.......");
    // The unlock used up all 10 chips, so the next level is made free to let the upgrade through.
    f.CarLevel(2, 1).level_upgrade_cost_ticket = 0.f;
    f.Car(2).ButtonUpgradeOrUnlock();
    EXPECT_EQ(cars(), ".#.......|.#.......");

    // Buying gun 2 equips it; a refused gun changes nothing.
    f.GunLevel(2, 0).level_upgrade_coincost = 400;
    // After gun 2 is bought, 600 of the 1000 gold remain, well short of this price.
    f.GunLevel(4, 0).level_upgrade_coincost = 5000;
    f.Gun(2).Refresh();
    f.Gun(4).Refresh();
    f.Gun(2).ButtonUpgradeOrUnlock();
    EXPECT_EQ(guns(), ".#..|.#..");
    f.Gun(4).ButtonUpgradeOrUnlock();
    EXPECT_EQ(guns(), ".#..|.#..");
    f.Gun(3).ButtonSelect();  // locked: highlighted, not equipped
    EXPECT_EQ(guns(), "..#.|.#..");
}

TEST(Garage, TappingLockedItemsHighlightsWithoutSelecting) {
    GarageFixture f;
    f.Car(5).ButtonSelect();
    EXPECT_TRUE(f.Car(5).selectBg->activeSelf());
    EXPECT_FALSE(f.Car(1).selectBg->activeSelf());
    EXPECT_EQ(DataManager::CurrentPlayerId(), "001");
    EXPECT_EQ(GarageFixture::Shown(f.menu->garage->garageModeCar), "Car_001");

    f.Gun(2).ButtonSelect();
    EXPECT_TRUE(f.Gun(2).selectBg->activeSelf());
    EXPECT_FALSE(f.Gun(1).selectBg->activeSelf());
    EXPECT_EQ(DataManager::CurrentWeaponId(), "001");

    // Owned items do become current, and the showrooms follow at once.
    f.dm().carLevelData["005"] = 2;
    f.dm().gunLevelData["002"] = 1;
    f.Car(5).ButtonSelect();
    f.Gun(2).ButtonSelect();
    EXPECT_EQ(DataManager::CurrentPlayerId(), "005");
    EXPECT_EQ(DataManager::CurrentWeaponId(), "002");
    EXPECT_EQ(GarageFixture::Shown(f.menu->battle->battleModeCar), "Car_005");
    EXPECT_EQ(GarageFixture::ShownGun(f.menu->battle->battleModeCar), "Gun_002");
    EXPECT_EQ(f.menu->garage->carModeLabel->text,
              CarTypeDisplayName(World::Current()->GetService<Catalogue>()->GetCarData("005")->type));
    // The bars show the row of the owned level, here 2, as a share of the catalogue's maximum for
    // health and speed.
    const CarLevelDataConfigItem* level = World::Current()->GetService<Catalogue>()->GetCarLevelData("005", f.dm().GetCarLevelById("005"));
    EXPECT_FLOAT_EQ(f.menu->garage->powerProgress->value(), level->level_health / Catalogue::MaxUICarPower);
    EXPECT_FLOAT_EQ(f.menu->garage->speedProgress->value(), level->level_speed / Catalogue::MaxUICarSpeed);
}

TEST(Garage, OpeningABoxRefreshesEveryCarItem) {
    GarageFixture f;
    for (int n = 2; n <= 9; ++n) f.CarLevel(n, 0).level_upgrade_cost_ticket = 10.f;
    // Cars 2 to 9 get 5 to 12 chips against a price of 10, so cars 2 to 6 fall short and 7 to 9
    // can be unlocked. A refresh that missed a card or mixed up two would show in the labels.
    for (int n = 2; n <= 9; ++n) f.SetChips("00" + std::to_string(n), n + 3);
    f.menu->garage->UpdateCarUIItemSelect();
    for (int n = 2; n <= 9; ++n) {
        EXPECT_EQ(f.Car(n).priceLabel->text, std::to_string(n + 3) + "/10") << n;
        EXPECT_EQ(f.Car(n).buttonBg->spriteName, n + 3 >= 10 ? "button_carupgrade" : "button_carupgrade_gray") << n;
    }
    EXPECT_TRUE(f.Car(1).selectBg->activeSelf());
}

TEST(Garage, TheWheelBringsTheLastRowOfCarsIntoView) {
    GarageFixture f;
    UIScrollView* view = nullptr;
    // Climbs from the first card to the nearest ancestor with a scroll view, so the test does not
    // depend on how deeply the grid is nested.
    for (Transform* t = f.Car(1).transform().parent(); t && !view; t = t->parent())
        view = t->gameObject().GetComponent<UIScrollView>();
    ASSERT_TRUE(view);
    const UIRect port = view->viewport();
    // The y of the bounds is their lower edge, so a value below the viewport's y means cars are
    // still hidden underneath.
    auto bottomOfCars = [&] { return view->contentBounds().y; };
    ASSERT_LT(bottomOfCars(), port.y) << "the ninth car starts below the fold";

    UIRoot* root = f.menu->transform().root().gameObject().GetComponent<UIRoot>();
    const Vector3 centre = view->transform().position();
    // The pointer is placed over the middle of the view before any wheel event, converted from the
    // root's coordinates to the screen's.
    Input::InjectPointerMove(root->RootToScreen({centre.x, centre.y}));
    for (int notch = 0; notch < 10; ++notch) {
        Input::InjectScroll({0.f, -1.f});
        f.hw.StepFrame();
    }
    // At the end of the scroll the lower edges of content and viewport meet; back at the top, the
    // upper edges do.
    EXPECT_NEAR(bottomOfCars(), port.y, 0.5f) << "scrolled to the end and no further";
    for (int notch = 0; notch < 10; ++notch) {
        Input::InjectScroll({0.f, 1.f});
        f.hw.StepFrame();
    }
    EXPECT_NEAR(view->contentBounds().yMax(), port.yMax(), 0.5f) << "and back to the top";
}

TEST(Garage, TabsSwitchBetweenTheGrids) {
    GarageFixture f;
    // The flags run car tab lit, car grid, car tab unlit, then the same with the weapon tab lit,
    // weapon grid and weapon tab unlit. Exactly one grid is on, and each tab shows one of its two
    // looks.
    auto state = [&] {
        return std::vector<bool>{f.menu->garage->tabCarSelect->activeSelf(),   f.menu->garage->contentCar->activeSelf(),
                                 f.menu->garage->tabCarUnSelect->activeSelf(), f.menu->garage->tabWeaponSelect->activeSelf(),
                                 f.menu->garage->contentWeapon->activeSelf(),  f.menu->garage->tabWeaponUnSelect->activeSelf()};
    };
    EXPECT_EQ(state(), (std::vector<bool>{true, true, false, false, false, true}));
    f.menu->garage->ButtonTabWeapon();
    EXPECT_EQ(state(), (std::vector<bool>{false, false, true, true, true, false}));
    f.menu->garage->ButtonTabCar();
    EXPECT_EQ(state(), (std::vector<bool>{true, true, false, false, false, true}));
}

TEST(Garage, ThumbnailsAreDrawnFromTheModelsWithoutGl) {
    GarageFixture f;
    std::vector<std::vector<uint8_t>> pictures;
    for (const char* name : {"car_001", "car_002", "gun_001", "gun_004"}) {
        SpriteRecipe r;
        ASSERT_TRUE(SpriteFactory::Find(name, r)) << name;
        ASSERT_TRUE(r.pixels) << name;
        std::vector<uint8_t> rgba;
        // The recipe's function fills a plain byte buffer, so the picture can be checked without a
        // graphics context.
        ASSERT_TRUE(r.pixels(r.width, r.height, rgba)) << name;
        size_t opaque = 0;
        // Starts at byte 3 and steps by 4 to visit only the alpha of each RGBA pixel.
        for (size_t i = 3; i < rgba.size(); i += 4) opaque += rgba[i] > 128;
        // Dividing by 4 gives pixels and by 5 a fifth of them: a 100 by 100 picture has 40000
        // bytes and needs more than 2000 opaque pixels.
        EXPECT_GT(opaque, rgba.size() / 4 / 5) << name;  // the model fills a good part of it
        pictures.push_back(rgba);
    }
    // Guards against one picture being drawn for different models.
    EXPECT_NE(pictures[0], pictures[1]);
    EXPECT_NE(pictures[2], pictures[3]);
    for (const char* name : {"jdt_02", "jdt_04", "button_carupgrade", "button_carupgrade_gray", "lock"})
        EXPECT_TRUE(SpriteFactory::Has(name)) << name;
}

TEST(Garage, ShowroomTurnsWhileATurnButtonIsHeldAndDarkensLockedCars) {
    GarageFixture f([](auto& prefs) { prefs.SetString("CurrentCharId", "004"); });
    // A locked current car (left by an old profile) is shown dark; owning it lights it.
    auto* look = f.menu->garage->garageModeCar->GetCurrentCar()->GetComponent<Character>();
    ASSERT_TRUE(look);
    ASSERT_FALSE(look->charMeshes.empty());
    EXPECT_TRUE(look->isLock);
    // Locked cars are darkened by swapping the mesh's material, so comparing material pointers is
    // enough.
    EXPECT_EQ(look->charMeshes[0]->sharedMaterial, look->shaderBlack);
    f.dm().carLevelData["004"] = 1;
    // The level was written directly to the map, so the showroom is told to look at the car again.
    f.menu->garage->SwitchGarageModeCar();
    EXPECT_EQ(look->charMeshes[0]->sharedMaterial, look->shader);

    GameObject* left = GameObject::Find("TurnLeft");
    ASSERT_TRUE(left);
    TurnButton* button = left->GetComponent<TurnButton>();
    const Quaternion before = f.menu->garage->garageModeCar->transform().localRotation();
    button->OnUIPress(true);
    EXPECT_TRUE(f.menu->garage->garageModeCar->turnLeft);
    EXPECT_TRUE(f.menu->garage->battleModeCar->turnLeft) << "the battle view's car turns with it";
    f.hw.StepFrames(30);
    // Multiplying the old rotation by the inverse of the new one leaves the turn between them,
    // which must exceed 0.5 radians, about 29 degrees.
    EXPECT_GT(glm::angle(before * glm::inverse(f.menu->garage->garageModeCar->transform().localRotation())), 0.5f);
    button->OnUIPress(false);
    EXPECT_FALSE(f.menu->garage->garageModeCar->turnLeft || f.menu->garage->garageModeCar->turnRight);
    const Quaternion held = f.menu->garage->garageModeCar->transform().localRotation();
    f.hw.StepFrames(10);
    // Compared exactly, since a room that has stopped turning should not change its rotation at
    // all.
    EXPECT_EQ(held, f.menu->garage->garageModeCar->transform().localRotation());
}

TEST(Garage, UpgradePanelCloseAndRewardPath) {
    GarageFixture f;
    GameObject& go = f.hw.Create("UpgradePanel");
    UpgradePanel& panel = go.AddComponent<UpgradePanel>();
    f.hw.StepFrame();
    // Without an offered car the reward gives nothing.
    panel.PlayAdsSuccess();
    // Longer than the 0.4 s in which a granted reward closes the panel below, so a panel still
    // open here was not merely waiting to close.
    f.hw.StepSeconds(0.5);
    EXPECT_TRUE(go.activeSelf());
    // Index 6 is the seventh car and has to agree with the id "007" set next to it.
    panel.purchaseChar = f.menu->garage->garageModeCar->cars[6]->GetComponent<Character>();
    panel.purchaseCarId = "007";
    panel.PlayAdsSuccess();
    // The car is current as soon as the call returns, with no frame in between; only the closing
    // is delayed, to between 0.2 and 0.4 s later.
    EXPECT_EQ(DataManager::CurrentPlayerId(), "007");
    f.hw.StepSeconds(0.2);
    EXPECT_TRUE(go.activeSelf());
    f.hw.StepSeconds(0.2);
    EXPECT_FALSE(go.activeSelf());
}

}  // namespace
}  // namespace td
