// Each player action writes the save once, whatever it stores and however long it plays out (a
// reveal, a turning wheel, a whole match up to CONTINUE); picking what is already in use, or
// closing a screen, writes nothing. Played on the whole game scene through the screens' own
// buttons.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "engine/ui/ui.h"
#include "match/game_manager.h"
#include "platform/memory_preference_store.h"
#include "progress/the_lucky_roller.h"
#include "scene/game_scene.h"
#include "support/headless_world.h"
#include "ui/daily_login_panel.h"
#include "ui/end_panel.h"
#include "ui/garage_item.h"
#include "ui/lucky_wheel_panel.h"
#include "ui/menu_battle_view.h"
#include "ui/menu_garage_view.h"
#include "ui/menu_gift_view.h"
#include "ui/menu_panel.h"
#include "ui/menu_setting_view.h"
#include "ui/pause_panel.h"
#include "ui/setting_panel.h"

namespace td {
namespace {

using testing::HeadlessWorld;
using Prefs = platform::MemoryPreferenceStore;

// Loaded on the first call and shared by the whole run, so the cases pay for one load between
// them. It is handed out const because every later case builds its scene from the same data.
const GameSceneData& SceneData() {
    static const GameSceneData data = GameSceneData::Load();
    return data;
}

// Searches depth first, testing the root itself before its children, and returns the first match.
// Where a name occurs more than once under the root, the earliest branch wins, so callers narrow
// the root first. Returns null when nothing matches.
GameObject* FindByName(GameObject& root, std::string_view name) {
    if (root.name() == name) return &root;
    for (Transform* c : root.transform().children())
        if (GameObject* found = FindByName(c->gameObject(), name)) return found;
    return nullptr;
}

// One freshly built game per case, with its own world and preference store, so nothing a case
// saves reaches the next one.
struct Game {
    HeadlessWorld hw;
    MenuPanel* menu = nullptr;

    // The profile is laid down before the scene wakes; a first launch's daily gift is closed
    // unclaimed unless the case claims it.
    Game(const std::function<void(Prefs&)>& profile, bool keepDailyGift) {
        if (profile) profile(hw.prefs());
        UIScreen::SetSize(1280, 720);
        // A fixed seed gives each case the same random sequence, so a box's contents or the
        // wheel's stop do not vary between runs.
        Random::InitState(5);
        hw.BuildScene([&](World& w) { BuildGameScene(w, SceneData()); });
        hw.StepFrames(30);  // past the start-up writes (the first launch's flags, the gift's day)
        // Closing happens here, before the test reads the save counter, so it can't count towards
        // a case's action. The active check is needed because the lookup can also return a panel
        // that is not open.
        if (!keepDailyGift)
            if (DailyLoginPanel* daily = Find<DailyLoginPanel>(); daily && daily->gameObject().activeSelf())
                daily->ButtonClose();
        hw.StepFrame();
        menu = Find<MenuPanel>();
    }
    // Also finds objects that are not active, such as the end panel before a match is over. A
    // non-null result therefore doesn't mean the screen is showing.
    template <typename T>
    T* Find() {
        return hw.world().FindObjectOfType<T>(true);
    }
    // An unknown id records a failure and then falls back to the first car card, since a reference
    // has to be returned. The case carries on with that card but is already marked as failed.
    GarageItem& Card(GarageItem::Kind kind, const std::string& id) {
        for (GarageItem* item : kind == GarageItem::Kind::Car ? menu->garage->carUIItems : menu->garage->weaponUIItems)
            if (item->id == id) return *item;
        ADD_FAILURE() << "no card " << id;
        return *menu->garage->carUIItems.front();
    }
    // A button of the settings panel by its row ("Fullscreen") and its own name ("Switch").
    void PressSetting(std::string_view row, std::string_view button) {
        SettingPanel* panel = Find<SettingPanel>();
        GameObject* r = panel ? FindByName(panel->gameObject(), row) : nullptr;
        GameObject* b = r ? FindByName(*r, button) : nullptr;
        UIButton* press = b ? b->GetComponent<UIButton>() : nullptr;
        ASSERT_NE(press, nullptr) << row << " " << button;
        press->OnUIClick();
    }
    bool Until(const std::function<bool()>& done, int frames) { return hw.StepUntil(done, frames); }
};

// Cases are filled in by position, so a new field belongs at the end with a default, or every row
// of the table shifts.
struct SaveCase {
    const char* name;
    // The exact number of writes expected during act, not an upper limit.
    int saves;
    // May be empty, which leaves the store as a first launch finds it.
    std::function<void(Prefs&)> profile;
    std::function<void(Game&)> act;  // the action and everything it plays out
    bool keepDailyGift = false;
    std::function<void(Game&)> before = {};  // what leads to the action, saved on its own
};
// Found by GoogleTest through the argument's namespace; it makes failure messages show the case's
// name.
void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

class PlayerActionSaves : public ::testing::TestWithParam<SaveCase> {};

TEST_P(PlayerActionSaves, EachActionWritesTheSaveOnce) {
    const SaveCase& c = GetParam();
    Game g(c.profile, c.keepDailyGift);
    ASSERT_NE(g.menu, nullptr);
    if (c.before) c.before(g);
    // A copy, not a reference: it must keep the old values while the action changes the store.
    const auto before = g.hw.prefs().values();
    // The counter already includes start-up and the lead-in, so only the difference counts. With 3
    // writes before the action and 4 after it, the case has saved once.
    const int saves = g.hw.prefs().saveCount;
    // A failed ASSERT inside the action returns from its lambda only, so the checks below still
    // run.
    c.act(g);
    EXPECT_EQ(g.hw.prefs().saveCount - saves, c.saves);
    if (c.saves > 0) {
        EXPECT_NE(g.hw.prefs().values(), before) << "the save holds what the action stored";
    }
}

const SaveCase kCases[] = {
    {"BuyABox", 1, [](Prefs& p) { p.SetInt("Gold", 1000); },
     [](Game& g) { g.menu->giftView->ButtonBuyPurpleBox(); }},
    {"OpenABox", 1, [](Prefs& p) { p.SetString("PlayerTreasures", "0,3,0,0"); },
     [](Game& g) {
         g.menu->giftView->ButtonTreasureBox("Slot2");
         g.menu->giftView->ButtonOpenTreasureBox();
         ASSERT_TRUE(g.Until([&] { return !g.menu->giftView->isRevealing(); }, 900));
         g.menu->giftView->HideRewardResult();
     }},
    {"UnlockACar", 1, [](Prefs& p) { p.SetInt("CarChipData_002", 500); },
     [](Game& g) { g.Card(GarageItem::Kind::Car, "002").ButtonUpgradeOrUnlock(); }},
    {"UpgradeACar", 1, [](Prefs& p) { p.SetInt("CarChipData_001", 500); },
     [](Game& g) { g.Card(GarageItem::Kind::Car, "001").ButtonUpgradeOrUnlock(); }},
    {"BuyAGun", 1, [](Prefs& p) { p.SetInt("Gold", 100000); },
     [](Game& g) { g.Card(GarageItem::Kind::Gun, "002").ButtonUpgradeOrUnlock(); }},
    {"UpgradeAGun", 1, [](Prefs& p) { p.SetInt("Gold", 100000); },
     [](Game& g) { g.Card(GarageItem::Kind::Gun, "001").ButtonUpgradeOrUnlock(); }},
    {"PickAnOwnedCar", 1, [](Prefs& p) { p.SetString("CarLevelData", "001,1;002,1"); },
     [](Game& g) { g.Card(GarageItem::Kind::Car, "002").ButtonSelect(); }},
    {"PickTheCarInUse", 0, {}, [](Game& g) { g.Card(GarageItem::Kind::Car, "001").ButtonSelect(); }},
    {"RefuseAPurchase", 0, [](Prefs& p) { p.SetInt("Gold", 10); },
     [](Game& g) { g.menu->giftView->ButtonBuyOrangeBox(); }},
    {"ClaimTheDailyGift", 1, {},
     [](Game& g) {
         DailyLoginPanel* daily = g.Find<DailyLoginPanel>();
         ASSERT_TRUE(daily && daily->gameObject().activeSelf()) << "a first launch opens the gift";
         daily->ButtonGetDailyGift();
         g.hw.StepSeconds(1.0);
     },
     true},
    {"CloseTheDailyGift", 0, {},
     [](Game& g) {
         g.Find<DailyLoginPanel>()->ButtonClose();
         g.hw.StepSeconds(1.0);
     },
     true},
    // The first look at the wheel stores the free spin's first stamp.
    {"OpenTheWheel", 1, {}, [](Game& g) { g.Find<LuckyWheelPanel>()->Show(false); }},
    {"SpinTheWheel", 1, {},
     [](Game& g) {
         LuckyWheelPanel* wheel = g.Find<LuckyWheelPanel>();
         wheel->ButtonSpin();
         // Both conditions are needed: a wheel at rest may simply not have produced a result yet,
         // and a result may be known while the wheel is still turning.
         ASSERT_TRUE(g.Until([&] { return wheel->lastResult() >= 0 && !wheel->roller->IsRolling(); }, 1800));
         g.hw.StepSeconds(1.0);  // the gold counts up
         wheel->ButtonResultClose();
         wheel->ButtonClose();
     },
     false, [](Game& g) { g.Find<LuckyWheelPanel>()->Show(false); }},
    // From START to CONTINUE: the settlement is the match's only save.
    {"PlayAMatch", 1, {},
     [](Game& g) {
         GameManager* gm = g.hw.world().GetService<GameManager>();
         g.menu->battle->ButtonStartGame();
         ASSERT_TRUE(g.Until([&] { return gm->match.mGameState == E_GameState::RunGame; }, 600));
         g.hw.StepSeconds(2.0);
         PausePanel* pause = g.Find<PausePanel>();
         pause->Pause();
         pause->ButtonLeaveMatch();
         pause->ButtonLeaveYes();
         EndPanel* end = g.Find<EndPanel>();
         // The panel is looked up while it may still be hidden, so the wait is for it to show, up
         // to 600 frames, before its button is pressed.
         ASSERT_TRUE(g.Until([&] { return end->gameObject().activeInHierarchy(); }, 600));
         g.hw.StepSeconds(1.0);
         end->ButtonReset();
         g.hw.StepSeconds(1.0);  // back on the menu, the gold counter shown again
     }},
    {"RenameThePlayer", 1, {},
     [](Game& g) {
         // The field is set directly and closing the panel commits it, so the one write expected
         // covers the whole edit.
         g.menu->battle->ShowEditNamePanel();
         g.menu->battle->editNameInput->SetValue("Ace");
         g.menu->battle->ButtonEditNameClose();
     }},
    {"SwitchSoundOff", 1, {}, [](Game& g) { g.menu->setting->ButtonAudioSet(); }},
    {"SwitchVibrationOff", 1, {}, [](Game& g) { g.menu->setting->ButtonShakeSet(); }},
    {"SwitchUsageStatisticsOff", 1, {}, [](Game& g) { g.menu->setting->ButtonStatsSet(); }},
    {"StepTheMasterVolume", 1, {}, [](Game& g) { g.PressSetting("Master", "Minus"); }},
    {"SwitchFullscreen", 1, {}, [](Game& g) { g.PressSetting("Fullscreen", "Switch"); }},
    {"SwitchVSync", 1, {}, [](Game& g) { g.PressSetting("VSync", "Switch"); }},
    {"StepTheFrameCap", 1, {}, [](Game& g) { g.PressSetting("FrameCap", "Forward"); }},
    {"StepTheQuality", 1, {}, [](Game& g) { g.PressSetting("Quality", "Forward"); }},
    {"SwitchTheFrameOverlay", 1, {}, [](Game& g) { g.PressSetting("FrameOverlay", "Switch"); }},
};

// The case name becomes the end of the test's name, so it must be unique in the table and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Actions, PlayerActionSaves, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SaveCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace td
