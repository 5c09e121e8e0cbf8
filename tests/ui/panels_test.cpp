// The panels as the scene builds them: the HUD countdown and kill feed, the result settlement,
// the menu strip with its gestures, the toast and the name dialog.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "engine/audio/audio_engine.h"
#include "engine/audio/recording_audio_backend.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_focus.h"
#include "engine/ui/ui_font.h"
#include "engine/ui/utf8.h"
#include "match/game_manager.h"
#include "platform/file_preference_store.h"
#include "progress/data_manager.h"
#include "scene/panels_scene.h"
#include "scene/services_scene.h"
#include "support/fake_browser.h"
#include "support/headless_world.h"
#include "ui/daily_login_panel.h"
#include "ui/end_panel.h"
#include "ui/game_panel.h"
#include "ui/menu_panel.h"
#include "ui/menu_battle_view.h"
#include "ui/menu_garage_view.h"
#include "ui/ui_mode_car.h"
#include "scene/car_templates.h"
#include "scene/gun_templates.h"
#include "ui/pause_panel.h"
#include "ui/press_button.h"
#include "ui/quit_panel.h"
#include "ui/ui_kill_record.h"
#include "ui/ui_rank_item.h"

namespace td {
namespace {

using testing::HeadlessWorld;

struct Panels {
    HeadlessWorld hw;
    RecordingAudioBackend& audio = AudioEngine::UseRecording();
    GameManager* gm = nullptr;
    PanelRefs p;

    // `prefs` replaces the test world's memory store before the scene wakes; with `mainCamera`
    // the result screen gets its confetti, as in the game scene; with `cars` the showrooms hold
    // the catalogue's models.
    explicit Panels(std::unique_ptr<platform::PreferenceStore> prefs = nullptr, bool mainCamera = false,
                    bool cars = false) {
        if (prefs) platform::Services::Current().preferences = std::move(prefs);
        UIScreen::SetSize(1280, 720);
        hw.BuildScene([&](World& w) {
            if (cars) {
                RegisterWeaponTemplates();
                RegisterCarTemplates();
            }
            BuildServices(w);
            if (mainCamera) {
                GameObject& cam = w.CreateGameObject("Main Camera");
                cam.SetTag("MainCamera");
                cam.AddComponent<Camera>();
            }
            GameObject& canvas = w.CreateGameObject("UI Root");
            canvas.AddComponent<UIRoot>();
            p = BuildPanels(w, canvas.transform());
            gm = &w.CreateGameObject("GameManager").AddComponent<GameManager>();
            WirePanels(*gm, p);
        });
        hw.StepFrame();
    }
    int Played(const std::string& clip) const {
        int n = 0;
        for (const auto& s : audio.played()) n += s.clip == clip;
        return n;
    }
    std::string LeftText() const { return p.game->leftAINumLabel->text; }
};

// ---------------------------------------------------------------------------------------------
// HUD

TEST(Hud, ShowingTwiceLeavesNothingPolling) {
    Panels f;
    f.p.game->Show(false);
    f.p.game->Show(false);
    f.hw.StepFrame();
    EXPECT_FALSE(f.p.game->IsInvoking("UpdateBtnAdsBgByAds")) << "the game has no ad buttons to restyle";
    f.p.game->Hide(false);
    EXPECT_FALSE(f.p.game->gameObject().activeSelf());
}

// The hint stays from the countdown to 5 s into the fight on game time, and never shows under
// the pause panel (whose shade it would show through).
TEST(Hud, TheFirstThreeMatchesShowTheHintIntoTheFightNeverUnderThePauseAndNoneAfter) {
    Panels f;
    GamePanel& hud = *f.p.game;
    PausePanel& pause = *f.p.pause;
    auto shows = [&] { return hud.firstMatchHint->activeInHierarchy(); };
    // The hint counts as shown once the match has been settled.
    auto match = [&] {
        f.gm->StartNewGame();
        const bool shown = shows();
        f.hw.StepSeconds(1.0);
        pause.Pause();
        f.hw.StepFrames(120);  // game time stands still
        EXPECT_FALSE(shows()) << "hidden while paused in the countdown";
        pause.ButtonResume();
        f.hw.StepFrame();
        EXPECT_EQ(shows(), shown) << "back on resume";
        f.hw.StepSeconds(3.6 + 4.0);
        EXPECT_TRUE(f.gm->match.mGameState == E_GameState::RunGame);
        EXPECT_EQ(shows(), shown) << "still up 4 s into the fight";
        pause.Pause();
        f.hw.StepFrames(180);
        EXPECT_FALSE(shows()) << "hidden while paused in the fight";
        pause.ButtonResume();
        f.hw.StepSeconds(0.5);
        EXPECT_EQ(shows(), shown) << "the pause stopped its clock";
        f.hw.StepSeconds(1.0);
        EXPECT_FALSE(shows()) << "gone 5 s into the fight";
        f.gm->GamePreOver(false);
        f.hw.StepSeconds(1.0);
        f.gm->GameReset();
        return shown;
    };
    EXPECT_TRUE(match());
    EXPECT_EQ(f.hw.prefs().GetInt("MatchHintsShown", -1), 1);
    EXPECT_TRUE(match());
    EXPECT_TRUE(match());
    EXPECT_EQ(f.hw.prefs().GetInt("MatchHintsShown", -1), 3);
    EXPECT_FALSE(match());
    EXPECT_FALSE(match());
    EXPECT_EQ(f.hw.prefs().GetInt("MatchHintsShown", -1), 3);
}

TEST(Hud, TheHintNamesTheControlsOfTheDeviceUsedLast) {
    struct Case {
        const char* name;
        // Feeds the input system one action of the device. The pointer and touch rows use x = 900,
        // in the right half of the screen, away from the steering half.
        std::function<void()> use;
        const char* says;
    } cases[] = {
        {"mouse", [] { Input::InjectPointer({900.f, 300.f}, true), Input::InjectPointer({900.f, 300.f}, false); },
         "Steer: drag on the left half of the screen, or use W A S D"},
        {"keys", [] { Input::InjectKey(SDL_SCANCODE_RETURN, true), Input::InjectKey(SDL_SCANCODE_RETURN, false); },
         "Steer with W A S D or the arrow keys"},
        {"gamepad", [] { Input::InjectGamepadButton(0, SDL_CONTROLLER_BUTTON_A, true); },
         "Steer with the left stick"},
        {"touch",
         [] {
             Input::InjectTouch(1, {900.f, 300.f}, TouchPhase::Began);
             Input::InjectTouch(1, {900.f, 300.f}, TouchPhase::Ended);
         },
         "Steer: touch the left half of the screen and drag"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Panels f;
        c.use();
        // The injected input is taken in during a frame, so one must pass before Show picks the
        // text for the device.
        f.hw.StepFrame();
        f.p.game->Show(false);
        EXPECT_EQ(f.p.game->firstMatchHintSteerLabel->text, c.says);
    }
}

TEST(Hud, AProfileThatHasPlayedBeforeTheHintExistedSkipsIt) {
    struct Case {
        const char* name;
        // The count outranks level and experience: level 3 with a stored 1 still gets the hint.
        // Without a count, experience above 0 or a level above 1 is enough to skip it.
        int level, exp, stored;  // stored < 0: no key
        bool shown;
    } cases[] = {
        {"fresh", 1, 0, -1, true},
        {"experience", 1, 30, -1, false},
        {"a level up", 2, 0, -1, false},
        {"stored count wins", 3, 40, 1, true},
        {"a count past the end", 1, 0, 99, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Panels f;
        // The values are written after the scene is built, so the decision has to be made when the
        // HUD is shown.
        f.hw.prefs().SetInt("PlayerLevel", c.level);
        f.hw.prefs().SetInt("PlayerExp", c.exp);
        if (c.stored >= 0) f.hw.prefs().SetInt("MatchHintsShown", c.stored);
        f.p.game->Show(false);
        EXPECT_EQ(f.p.game->firstMatchHint->activeInHierarchy(), c.shown);
    }
}

TEST(Hud, ShowingTheHudStartsNoMatch) {
    Panels f;
    f.p.game->Show(false);
    f.hw.StepSeconds(6.0);
    EXPECT_EQ(f.gm->match.mGameState, E_GameState::ReadyGame);
    EXPECT_FALSE(f.p.game->JoystickUI->activeSelf());
}

// However slow the frames, the countdown ends 4.6 s after it started (within the one frame that
// crosses the mark): a step's overshoot past its end is not carried into the next step.
TEST(Hud, TheCountdownTakesItsWrittenTimeAtAnyFrameRate) {
    for (const float dt : {1.f / 60.f, 0.1f, 0.23f, 0.45f}) {
        Panels f;
        f.gm->StartNewGame();
        double t = 0.0;
        while (f.gm->match.mGameState == E_GameState::ReadyGame && t < 8.0) {
            f.hw.StepFrame(dt);
            t += dt;
        }
        EXPECT_GE(t, 4.6 - 1e-3) << "frames of " << dt << " s";
        EXPECT_LT(t, 4.6 + dt + 1e-3) << "frames of " << dt << " s";
    }
}

// The cars-left count is the match's own all through the countdown (this scene has no opponents:
// the player alone), never numbers climbing "as if opponents were joining".
TEST(Hud, TheMatchCountsDownTheHudShowsItAndTheMatchRunsAfter) {
    Panels f;
    f.gm->StartNewGame();
    // The countdown's look draws nothing from the match's seeded generator.
    Random::InitState(7);
    EXPECT_EQ(f.LeftText(), "1");
    EXPECT_EQ(f.p.game->loadingNumLabel->text, "3");
    EXPECT_TRUE(f.p.game->loadingObj->activeSelf());
    EXPECT_FALSE(f.p.game->JoystickUI->activeSelf());
    // Walk the countdown frame by frame: ReadyGame and no joystick all the way through.
    double t = 1.f / 60.f;
    std::vector<std::string> shown{f.p.game->loadingNumLabel->text};
    while (f.gm->match.mGameState == E_GameState::ReadyGame && t < 6.0) {
        EXPECT_FALSE(f.p.game->JoystickUI->activeSelf());
        const std::string text = f.p.game->loadingNumLabel->text;
        if (text != shown.back()) shown.push_back(text);
        EXPECT_EQ(f.LeftText(), "1") << "at " << text;
        f.hw.StepFrame();
        t += 1.f / 60.f;
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"3", "2", "1", "GO"}));
    EXPECT_NEAR(t, 4.6, 0.05) << "the whole countdown takes 4.6 s";
    EXPECT_EQ(f.gm->match.mGameState, E_GameState::RunGame);
    EXPECT_TRUE(f.p.game->JoystickUI->activeSelf());
    EXPECT_FALSE(f.p.game->loadingObj->activeSelf());
    EXPECT_EQ(f.LeftText(), "1") << "no opponents in this scene: the player alone";
    EXPECT_EQ(f.Played("countdown_beep"), 3);
    const float next = Random::value();
    Random::InitState(7);
    EXPECT_EQ(next, Random::value()) << "the countdown drew from the match's generator";
    // Deaths report the cars still in the match.
    f.p.game->UpdateLeftAINum(7);
    EXPECT_EQ(f.LeftText(), "7");
}

TEST(Hud, KillFeedStacksNewestOnTopAndLeavesSlidingLinesAlone) {
    Panels f;
    f.p.game->Show(false);
    f.p.game->ShowKillLine("A", "B");
    ASSERT_EQ(f.p.game->currentKillRecords.size(), 1u);
    f.hw.StepSeconds(1.0);
    ASSERT_EQ(f.p.game->currentKillRecords.size(), 1u);
    f.p.game->ShowKillLine("C", "D");
    f.p.game->ShowKillLine("E", "F");
    auto& lines = f.p.game->currentKillRecords;
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_FLOAT_EQ(lines[2]->transform().localPosition().y, 55.f);
    EXPECT_FLOAT_EQ(lines[1]->transform().localPosition().y, 0.f);
    EXPECT_FLOAT_EQ(lines[0]->transform().localPosition().y, -55.f);
    EXPECT_EQ(lines[2]->killerLabel->text, "E");
    EXPECT_EQ(lines[2]->killedLabel->text, "F");

    f.hw.StepSeconds(4.1);  // the first line is past its 5 s and sliding out
    UIKillRecord* first = lines[0].get();
    EXPECT_FALSE(first->isShowing);
    f.p.game->ShowKillLine("G", "H");
    EXPECT_FLOAT_EQ(first->transform().localPosition().y, -55.f) << "a sliding line is not pushed down";
    f.hw.StepSeconds(0.6);
    EXPECT_EQ(lines.size(), 3u) << "gone from the feed after its slide";
    EXPECT_EQ(std::find(lines.begin(), lines.end(), first), lines.end()) << "gone from the feed after its slide";

    f.p.game->Hide(false);
    EXPECT_TRUE(f.p.game->currentKillRecords.empty());
    f.hw.StepFrame();
    for (Transform* line : f.p.game->topTipAnchor->children())
        EXPECT_FALSE(line->gameObject().activeSelf()) << "no line shows once the HUD is hidden";
}

// A match starts with a parked line for each death it can have; a line that slid out is parked
// and shown again as new (back at the top, its slide undone, the new names), so the feed makes
// nothing mid-match.
TEST(Hud, KillFeedLinesAreParkedAndShownAgain) {
    Panels f;
    f.p.game->Show(false);
    Transform& anchor = *f.p.game->topTipAnchor;
    const size_t made = anchor.childCount();
    EXPECT_EQ(made, GamePanel::kKillLinesKept);
    // Shown unseen through the countdown (the UI meets them and draws the feed's glyphs once),
    // parked when the fight starts.
    for (Transform* line : anchor.children()) {
        EXPECT_TRUE(line->gameObject().activeSelf());
        EXPECT_EQ(line->gameObject().GetComponent<UIWidget>()->color.a, 0.f);
    }
    f.p.game->OnMatchRunning();
    for (Transform* line : anchor.children()) {
        EXPECT_FALSE(line->gameObject().activeSelf());
        EXPECT_EQ(line->gameObject().GetComponent<UIWidget>()->color.a, 1.f);
    }

    f.p.game->ShowKillLine("A", "B");
    UIKillRecord* first = f.p.game->currentKillRecords.front().get();
    f.hw.StepSeconds(6.0);  // shown, slid out, parked
    EXPECT_TRUE(f.p.game->currentKillRecords.empty());
    EXPECT_FALSE(first->gameObject().activeSelf());
    for (int i = 0; i < 12; ++i) f.p.game->ShowKillLine("K" + std::to_string(i), "D");
    EXPECT_EQ(anchor.childCount(), 12u) << "nine parked lines shown, three more made";
    f.hw.StepSeconds(6.0);
    for (int i = 0; i < 3; ++i) f.p.game->ShowKillLine("C", "E");
    EXPECT_EQ(anchor.childCount(), 12u) << "parked lines shown again";
    const UIKillRecord* newest = f.p.game->currentKillRecords.back().get();
    EXPECT_TRUE(newest->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(newest->transform().localPosition().y, 55.f);
    EXPECT_FLOAT_EQ(newest->tweenPosition->transform().localPosition().x, 0.f) << "its slide undone";
    EXPECT_EQ(newest->killerLabel->text, "C");
}

// ---------------------------------------------------------------------------------------------
// Result

struct ResultCase {
    const char* name;
    bool success;
    int rank, kills, level, exp;
    const char* title;
    int gold;
    bool podium;
    int levelAfter, expAfter;
    const char* expText;
};
// gtest finds this by argument lookup and prints the row's name in place of its raw bytes.
void PrintTo(const ResultCase& c, std::ostream* os) { *os << c.name; }

class ResultCases : public ::testing::TestWithParam<ResultCase> {};

TEST_P(ResultCases, SettlesTitleLayoutGoldAndExperience) {
    const ResultCase c = GetParam();
    Panels f;
    DataManager::SetPlayerLevel(c.level);
    DataManager::SetPlayerExp(c.exp);
    DataManager::SetGold(0);
    GameCarData me;
    me.gameCarName = DataManager::PlayerName();
    me.killNum = c.kills;
    f.gm->match.carsInGame = {me};
    f.gm->match.playerInGameRank = c.rank;
    auto& store = f.hw.prefs();
    const int savesBefore = store.saveCount;
    f.gm->GameOver(c.success);
    EXPECT_EQ(store.saveCount, savesBefore + 1) << "the settlement is one save";
    EXPECT_EQ(f.p.end->titleLabel->text, c.title);
    EXPECT_EQ(f.p.end->rewardSuccessAnchor->activeSelf(), c.podium);
    EXPECT_EQ(f.p.end->rewardFailAnchor->activeSelf(), !c.podium);
    EXPECT_EQ(f.gm->settlement().gold, c.gold);
    EXPECT_EQ(f.p.end->coinGameFailLabel->text, "+" + std::to_string(c.gold));
    EXPECT_EQ(f.p.end->expLabel->text, c.expText) << "read from the settlement";
    EXPECT_EQ(DataManager::Gold(), c.gold);
    EXPECT_EQ(DataManager::PlayerLevel(), c.levelAfter);
    EXPECT_EQ(DataManager::PlayerExp(), c.expAfter);
    const auto slots = World::Current()->GetService<DataManager>()->GetPlayerTreasures();
    const bool boxed = slots[0] != 0;
    EXPECT_EQ(boxed, c.podium) << "a box exactly for a podium finish";
    if (c.podium) {
        EXPECT_EQ(f.p.end->rankSuccessKillLabel[size_t(c.rank - 1)]->text, "x" + std::to_string(c.kills) + " kills");
        EXPECT_EQ(f.p.end->rankItems[size_t(c.rank - 1)]->rankBgSprite->color,
                  f.p.end->rankItems[size_t(c.rank - 1)]->playerRankColor);
    } else {
        EXPECT_EQ(f.p.end->rankFailIndexLabel->text, std::to_string(c.rank));
        EXPECT_EQ(f.p.end->rankFailKillLabel->text, "x0 kills");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Panels, ResultCases,
    ::testing::Values(ResultCase{"WinWith4Kills", true, 1, 4, 1, 0, "Success!", 170, true, 1, 20, "+20 XP"},
                      ResultCase{"DeathIn2nd", false, 2, 1, 1, 0, "Fail!", 80, true, 1, 5, "+5 XP"},
                      ResultCase{"DeathIn5th", false, 5, 0, 1, 0, "Fail!", 20, false, 1, 0, "+0 XP"},
                      ResultCase{"LevelUpWith45Left", true, 1, 10, 1, 45, "Success!", 350, true, 2, 45,
                                 "+50 XP  Level 2!"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Result, BoxDrawsFollowTheOddsAndFullSlotsStoreNothing) {
    // Seeds whose first draw lands near 0.5 and above 0.9.
    auto seedFor = [](float lo, float hi) {
        for (uint64_t s = 1; s < 100000; ++s) {
            Random::InitState(s);
            float v = Random::value();
            if (v >= lo && v <= hi) return s;
        }
        return uint64_t(0);
    };
    struct Draw { float lo, hi; const char* sprite; TreasureBoxType type; };
    for (Draw d : {Draw{0.45f, 0.55f, "treasure_green", TypeGreen}, Draw{0.93f, 0.97f, "treasure_purple", TypePurple}}) {
        Panels f;
        DataManager::SetPlayerLevel(1);
        f.gm->match.playerInGameRank = 2;
        const uint64_t seed = seedFor(d.lo, d.hi);
        ASSERT_NE(seed, 0u);
        Random::InitState(seed);
        f.gm->GameOver(false);
        EXPECT_EQ(f.p.end->treasureGameIcon->spriteName, d.sprite);
        EXPECT_EQ(f.gm->settlement().box, d.type);
        EXPECT_TRUE(f.gm->settlement().boxStored);
        EXPECT_EQ(World::Current()->GetService<DataManager>()->GetPlayerTreasures()[0], int(d.type));

        World::Current()->GetService<DataManager>()->SetPlayerTreasures({1, 2, 3, 1});
        Random::InitState(seed);
        f.gm->GameOver(false);
        EXPECT_EQ(f.p.end->treasureGameIcon->spriteName, d.sprite) << "the icon shows even with full slots";
        EXPECT_FALSE(f.gm->settlement().boxStored);
        EXPECT_EQ(World::Current()->GetService<DataManager>()->GetPlayerTreasures(), (std::array<int, 4>{1, 2, 3, 1}));
    }
}

// ---------------------------------------------------------------------------------------------
// Menu

struct Menu : Panels {
    using Panels::Panels;
    // Initialised after the base constructor, which has filled in the panel references by then.
    MenuPanel& m = *p.menu;
    float x() const { return m.characterAnchor->localPosition().x; }
    // 1.5 s outlasts the slide of the strip, so positions can be compared as final.
    void Settle() { hw.StepSeconds(1.5); }
    // Press, move and release are put into separate frames, so the menu sees the pointer held
    // while it travels. A negative `dx` drags to the left, towards the higher view index.
    void Swipe(float dx) {
        Input::InjectPointer({640.f, 300.f}, true);
        hw.StepFrame();
        Input::InjectPointerMove({640.f + dx, 300.f});
        hw.StepFrame();
        hw.StepFrame();
        Input::InjectPointer({640.f + dx, 300.f}, false);
        Settle();
    }
};

TEST(MenuShell, OpensOnTheBattleViewAndPlaysTheCarSoundOnArrival) {
    Menu f;
    EXPECT_EQ(f.m.indexSelect, 2);
    EXPECT_FLOAT_EQ(f.x(), 0.f);
    EXPECT_EQ(f.m.points().size(), 5u);
    EXPECT_FLOAT_EQ(f.m.points()[0].x, 3000.f);
    EXPECT_FLOAT_EQ(f.m.points()[4].x, -3000.f);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(f.m.panelButtonSprites[i]->gameObject().activeSelf(), i == 2);
    EXPECT_EQ(f.Played("menu_car_out"), 1);
    EXPECT_GE(f.audio.played().back().volume, 0.3f) << "heard beside the other menu sounds";
    f.m.ButtonGarage();
    f.Settle();
    f.m.ButtonBattle();
    f.Settle();
    EXPECT_EQ(f.Played("menu_car_out"), 2);
}

// Both showroom cars stay on screen for the whole slide between the garage and the battle view,
// each with its own view; the battle car's sound waits for the arrival.
TEST(MenuShell, TheShowroomCarsStayShownThroughASlideBetweenGarageAndBattle) {
    Menu f(nullptr, false, true);
    GameObject* battleCar = f.m.battle->battleModeCar->GetCurrentCar();
    GameObject* garageCar = f.m.garage->garageModeCar->GetCurrentCar();
    ASSERT_NE(battleCar, nullptr);
    ASSERT_NE(garageCar, nullptr);
    for (int to : {MenuPanel::kGarage, MenuPanel::kBattle, MenuPanel::kGarage, MenuPanel::kBattle}) {
        SCOPED_TRACE(to == MenuPanel::kBattle ? "to the battle view" : "to the garage");
        const int sounds = f.Played("menu_car_out");
        to == MenuPanel::kBattle ? f.m.ButtonBattle() : f.m.ButtonGarage();
        int frames = 0;
        for (; !f.m.waitInput && frames < 600; ++frames) {
            f.hw.StepFrame();
            if (f.m.waitInput) break;
            EXPECT_TRUE(battleCar->activeInHierarchy()) << "frame " << frames;
            EXPECT_TRUE(garageCar->activeInHierarchy()) << "frame " << frames;
        }
        EXPECT_GT(frames, 10) << "a slide takes a while";
        EXPECT_EQ(battleCar->activeInHierarchy(), to == MenuPanel::kBattle) << "at rest only the view's own car";
        EXPECT_EQ(f.Played("menu_car_out"), sounds + (to == MenuPanel::kBattle ? 1 : 0));
    }
}

TEST(MenuShell, SwipesPastAQuarterMoveOneViewAndStopAtTheEnds) {
    Menu f;
    EXPECT_FLOAT_EQ(f.m.slideWidth(), 320.f);
    f.Swipe(-300.f);  // short of the threshold: snaps back, no refresh
    EXPECT_EQ(f.m.indexSelect, 2);
    EXPECT_FLOAT_EQ(f.x(), 0.f);
    EXPECT_EQ(f.Played("menu_car_out"), 1) << "no refresh after a short drag";
    f.Swipe(-400.f);
    EXPECT_EQ(f.m.indexSelect, 3);
    EXPECT_FLOAT_EQ(f.x(), -1500.f);
    f.Swipe(-400.f);
    f.Swipe(-400.f);
    EXPECT_EQ(f.m.indexSelect, 4);
    EXPECT_FLOAT_EQ(f.x(), -3000.f);
    for (int i = 0; i < 5; ++i) f.Swipe(400.f);
    EXPECT_EQ(f.m.indexSelect, 0);
    EXPECT_FLOAT_EQ(f.x(), 3000.f);
    EXPECT_TRUE(f.m.waitInput);
}

// A click whose press and release fall in one frame (a touchpad tap, a quick click) ends the
// gesture there: the pointer hovering afterwards never slides the strip.
TEST(MenuShell, OnlyAHeldPointerSwipes) {
    struct Case {
        const char* what;
        bool onPressArea;
        bool releaseInPressFrame;
        float dx;  // pointer travel after the press
        int view;
    };
    const Case cases[] = {
        {"click, then the mouse hovers half the screen to the right", false, true, 640.f, 2},
        {"click, then the mouse hovers half the screen to the left", false, true, -640.f, 2},
        {"drag of 40 % of the width to the left", false, false, -512.f, 3},
        {"drag of 40 % of the width to the right", false, false, 512.f, 1},
        {"drag that starts on the press area", true, false, -512.f, 2},
    };
    for (const Case& c : cases) {
        Menu f;
        f.m.pressArea->isPressing = c.onPressArea;
        Input::InjectPointer({640.f, 300.f}, true);
        if (c.releaseInPressFrame) Input::InjectPointer({640.f, 300.f}, false);
        f.hw.StepFrame();
        for (int i = 1; i <= 4; ++i) {
            Input::InjectPointerMove({640.f + c.dx * float(i) / 4.f, 300.f});
            f.hw.StepFrame();
        }
        if (!c.releaseInPressFrame) Input::InjectPointer({640.f + c.dx, 300.f}, false);
        f.m.pressArea->isPressing = false;
        f.Settle();
        EXPECT_EQ(f.m.indexSelect, c.view) << c.what;
        EXPECT_FLOAT_EQ(f.x(), f.m.points()[size_t(c.view)].x) << c.what;
        EXPECT_TRUE(f.m.waitInput) << c.what;
        // And the strip keeps listening: a real swipe still works afterwards.
        f.Swipe(-400.f);
        EXPECT_EQ(f.m.indexSelect, std::min(c.view + 1, 4)) << c.what;
    }
}

TEST(MenuShell, PressAreaAndDialogBlockSwipes) {
    Menu f;
    f.m.pressArea->isPressing = true;
    f.Swipe(-400.f);
    EXPECT_EQ(f.m.indexSelect, 2);
    f.m.pressArea->isPressing = false;
    f.m.battle->ShowEditNamePanel();
    f.Swipe(-400.f);
    EXPECT_EQ(f.m.indexSelect, 2);
    EXPECT_FLOAT_EQ(f.x(), 0.f);
}

TEST(MenuShell, AButtonDuringASlideWaitsForItAndTheCurrentViewsDoesNothing) {
    Menu f;
    f.m.ButtonGarage();
    f.hw.StepFrame();
    EXPECT_FALSE(f.m.waitInput);
    f.m.ButtonGift();  // mid-slide: kept for when the strip arrives
    EXPECT_EQ(f.m.indexSelect, 1);
    f.Settle();
    EXPECT_EQ(f.m.indexSelect, 3) << "the press made during the slide is taken once it ends";
    EXPECT_FLOAT_EQ(f.x(), f.m.points()[3].x);
    // Of two presses during one slide the latest wins; one back to where it goes cancels.
    f.m.ButtonShop();
    f.hw.StepFrame();
    f.m.ButtonBattle();
    f.m.ButtonGarage();
    f.Settle();
    f.Settle();
    EXPECT_EQ(f.m.indexSelect, 1);
    f.m.ButtonBattle();
    f.hw.StepFrame();
    f.m.ButtonGarage();
    f.m.ButtonBattle();
    f.Settle();
    EXPECT_EQ(f.m.indexSelect, 2);
    EXPECT_FLOAT_EQ(f.x(), 0.f);
    f.m.ButtonGarage();
    f.Settle();
    EXPECT_FLOAT_EQ(f.x(), 1500.f);
    f.m.ButtonGarage();
    EXPECT_TRUE(f.m.waitInput) << "the current view's button does nothing";
    // One gesture cycle after a button: a single swipe moves a single view.
    f.Swipe(-400.f);
    EXPECT_EQ(f.m.indexSelect, 2);
}

TEST(MenuShell, ToastDropsASecondMessageAndHidesItself) {
    Menu f;
    f.m.ShowMenuToast("Not enough gold");
    // Sent while the first message is still up, so it is dropped and not queued.
    f.m.ShowMenuToast("Second");
    EXPECT_EQ(f.m.toastLabel->text, "Not enough gold");
    f.hw.StepSeconds(2.5);
    EXPECT_FALSE(f.m.toastObj->activeSelf());
    f.m.ShowMenuToast("Again");
    EXPECT_EQ(f.m.toastLabel->text, "Again");
}

TEST(MenuShell, OnlyTheActiveViewsButtonIsHighlighted) {
    Menu f;
    // In view order, so the position of '#' in the text is the index of the active view.
    const char* names[] = {"Nav_Shop", "Nav_Garage", "Nav_Battle", "Nav_Gift", "Nav_Settings"};
    // "#" for a bright (orange) button face, "." for the others.
    auto faces = [&] {
        std::string out;
        for (const char* name : names) {
            GameObject* go = GameObject::Find(name);
            // A button that cannot be found counts as '.', so it shows up as a mismatch and not as
            // a crash.
            out += go && go->GetComponent<UISprite>()->spriteName == "button_orange" ? '#' : '.';
        }
        return out;
    };
    EXPECT_EQ(faces(), "..#..");
    f.m.ButtonGarage();
    f.Settle();
    EXPECT_EQ(faces(), ".#...");
    // Two swipes from the garage, over the battle view to the gifts: the highlight follows
    // gestures as well as buttons.
    f.Swipe(-400.f);
    f.Swipe(-400.f);
    EXPECT_EQ(faces(), "...#.");
    f.m.ButtonSetting();
    f.Settle();
    EXPECT_EQ(faces(), "....#");
}

TEST(MenuShell, TheToastDrawsAboveEveryPanelButtonAndTheKeyboardHighlight) {
    Menu f;
    // The daily gift is over the menu when its claim shows the toast.
    DailyLoginPanel* daily = f.hw.world().FindObjectOfType<DailyLoginPanel>(true);
    ASSERT_TRUE(daily);
    daily->Show(false);
    f.m.ShowMenuToast("Daily gift: +300 gold");
    // Played by keys: the highlight shows on the gift's buttons (the game scene makes the panel
    // a focus scope; these panels alone do not).
    if (!daily->GetComponent<UIFocusScope>()) daily->gameObject().AddComponent<UIFocusScope>();
    Input::InjectKey(SDL_SCANCODE_DOWN, true);
    Input::InjectKey(SDL_SCANCODE_DOWN, false);
    f.hw.StepFrame();
    UISystem& ui = UISystem::Get(f.hw.world());
    ASSERT_TRUE(ui.navigator().highlightShown());
    ui.Layout();
    const std::vector<UINode>& nodes = ui.nodes();
    auto inToast = [&](const UINode& n) {
        for (const Transform* t = &n.widget->transform(); t; t = t->parent())
            if (t == &f.m.toastObj->transform()) return true;
        return false;
    };
    size_t first = nodes.size();
    for (size_t i = 0; i < nodes.size() && first == nodes.size(); ++i)
        if (inToast(nodes[i])) first = i;
    ASSERT_LT(first, nodes.size()) << "the toast is laid out";
    // Nodes are laid out in drawing order: nothing but the toast may come after it.
    for (size_t i = first; i < nodes.size(); ++i)
        EXPECT_TRUE(inToast(nodes[i])) << nodes[i].widget->gameObject().name() << " draws over the toast";
    bool ring = false;
    for (size_t i = 0; i < first; ++i) ring |= nodes[i].widget->gameObject().name() == "Ring";
    EXPECT_TRUE(ring) << "the highlight is drawn, under the toast";
    // Starting a match takes the menu's message with it.
    f.m.battle->ButtonStartGame();
    EXPECT_FALSE(f.m.toastObj->activeSelf());
}

// A game that cannot save says so on the menu from the start, in words, for as long as the menu
// shows: another game holding the profile, or a save that cannot be read.
TEST(MenuShell, ThePlayerIsToldOnScreenWhenProgressIsNotSaved) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("td-notice-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "unreadable" / "prefs.json");  // a folder where the file should be
    platform::FilePreferenceStore firstGame(dir / "shared");
    struct Case {
        const char* name;
        fs::path folder;
        std::string says;  // empty: no notice
    };
    const Case cases[] = {
        {"in use", dir / "shared", "Another Turret Derby is using this profile; progress in this window will not be saved"},
        {"unreadable", dir / "unreadable", "Your saved progress cannot be read (not a regular file); this window plays without saving"},
        {"saving", dir / "own", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Menu f(std::make_unique<platform::FilePreferenceStore>(c.folder));
        ASSERT_TRUE(f.m.profileNoticeObj);
        EXPECT_EQ(f.m.profileNoticeObj->activeInHierarchy(), !c.says.empty());
        EXPECT_EQ(f.m.profileNoticeLabel->text, c.says);
        if (c.says.empty()) continue;
        // Gone with the menu during a match, back with it afterwards.
        f.m.battle->ButtonStartGame();
        EXPECT_FALSE(f.m.profileNoticeObj->activeSelf());
        f.m.Show(true);
        EXPECT_TRUE(f.m.profileNoticeObj->activeInHierarchy());
    }
    fs::remove_all(dir);
}

TEST(MenuShell, APageTheBrowserLaterFailsToShowIsToldInTheToast) {
    Menu f;
    auto fake = std::make_unique<testing::FakeBrowser>();
    // Taken before ownership moves to the services. Moving the pointer leaves the object where it
    // is, so the reference stays usable.
    testing::FakeBrowser& browser = *fake;
    platform::Services::Current().browser = std::move(fake);
    // A frame without a failure first, to show that the toast comes from the failure and not from
    // the new browser.
    f.hw.StepFrame();
    EXPECT_FALSE(f.m.toastObj->activeSelf());
    // The failure arrives on its own, long after any button call has returned, so the menu has to
    // ask for it during its frame.
    browser.lateFailures.push_back("https://example.com/privacy");
    f.hw.StepFrame();
    EXPECT_TRUE(f.m.toastObj->activeSelf());
    EXPECT_EQ(f.m.toastLabel->text, "The page could not be opened: https://example.com/privacy");
}

TEST(MenuShell, NamesRefuseOnlySpacesKeepWhatWasTypedAndHoldTheLimit) {
    Menu f;
    DataManager::SetPlayerName("Old");
    f.m.battle->playerNameLabel->SetText("Old");
    struct Case { const char* typed; const char* stored; };
    for (Case c : {Case{"   ", "Old"}, Case{"\xE3\x80\x80 \xC2\xA0", "Old"}, Case{" Ace ", " Ace "},
                   Case{"Zoë Ørsted", "Zoë Ørsted"}, Case{"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnop"},
                   Case{"a\tb\x01", "a b"}}) {
        f.m.battle->ShowEditNamePanel();
        EXPECT_EQ(f.m.battle->editNameInput->defaultText, DataManager::PlayerName());
        f.m.battle->editNameInput->Insert(c.typed);
        f.m.battle->ButtonEditNameClose();
        EXPECT_EQ(DataManager::PlayerName(), c.stored) << c.typed;
        EXPECT_EQ(f.m.battle->playerNameLabel->text, DataManager::PlayerName());
        EXPECT_FALSE(f.m.battle->editNamePanel->activeSelf());
        DataManager::SetPlayerName("Old");
        f.m.battle->playerNameLabel->SetText("Old");
    }
}

TEST(MenuShell, ANameNeverHoldsWhatTheFontCannotDraw) {
    Menu f;
    DataManager::SetPlayerName("Old");
    struct Case {
        const char* typed;
        const char* stored;
        bool told;
    } cases[] = {
        {"Ace\U0001F642", "Ace\U0001F642", false},  // emoji from the fallback font are kept
        {"\U0001F697\U0001F4A5", "\U0001F697\U0001F4A5", false},
        {"\u65E5\u672C", "Old", true},               // no font draws these: nothing left, the old name stays
        {"\u65E5\u672C Kai", " Kai", true},          // characters without a glyph go, the rest stays
        {"\u2605 Star \u2605", "\u2605 Star \u2605", false},  // symbols the font has are kept
        {"Heart\u2764\uFE0F", "Heart\u2764", false},  // the emoji look asked for is dropped quietly
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        f.m.battle->ShowEditNamePanel();
        EXPECT_FALSE(f.m.battle->editNameMessageLabel->gameObject().activeInHierarchy());
        f.m.battle->editNameInput->Insert(c.typed);
        EXPECT_EQ(f.m.battle->editNameMessageLabel->gameObject().activeInHierarchy(), c.told);
        if (c.told) {
            EXPECT_EQ(f.m.battle->editNameMessageLabel->text, MenuBattleView::kNameCharacterRefused);
        }
        f.m.battle->ButtonEditNameClose();
        EXPECT_EQ(DataManager::PlayerName(), c.stored);
        const std::string name = DataManager::PlayerName();
        uint32_t cp = 0;
        for (size_t i = 0; utf8::Next(name, i, cp);) EXPECT_TRUE(UIFont::CanDraw(cp)) << cp;
        DataManager::SetPlayerName("Old");
    }
}

TEST(MenuShell, ProgressReadsInPercent) {
    Menu f;
    DataManager::SetPlayerLevel(1);
    DataManager::SetPlayerExp(25);
    f.m.battle->Refresh(f.m.indexSelect == MenuPanel::kBattle);
    EXPECT_EQ(f.m.battle->playerLevelProgressLabel->text, "50%");
    EXPECT_EQ(f.m.battle->playerLevelLabel->text, "Amateur");
}

// ---------------------------------------------------------------------------------------------
// What a panel holds of objects others own: once such an object is gone, the panel's next step
// finds it absent and does the rest of its work, instead of reading freed memory.

struct GoneCase {
    // Used as the test's name, so it must stay a plain identifier.
    const char* name;
    // The object another one owns, destroyed before `act`.
    GameObject* (*gone)(Panels&);
    // The panel's step that used to reach it; true when the step still did its own part.
    bool (*act)(Panels&);
};
void PrintTo(const GoneCase& c, std::ostream* os) { *os << c.name; }

class GoneCases : public ::testing::TestWithParam<GoneCase> {};

TEST_P(GoneCases, ThePanelSkipsItAndCarriesOn) {
    const GoneCase c = GetParam();
    // Every row gets the main camera, since the confetti row destroys it; the null store keeps the
    // test world's own.
    Panels f(nullptr, true);
    // Looks up the object and, in the kill line row, first creates it. The assertion after it
    // stops a row whose object is missing from passing for the wrong reason.
    GameObject* gone = c.gone(f);
    ASSERT_TRUE(gone);
    f.hw.world().DestroyImmediate(gone);
    f.hw.StepFrame();  // freed at the end of this frame; the menu's own frame runs too
    EXPECT_TRUE(c.act(f));
}

INSTANTIATE_TEST_SUITE_P(
    Panels, GoneCases,
    ::testing::Values(
        // The showrooms are scene roots of their own.
        GoneCase{"MenuShowroom", [](Panels& f) { return f.hw.world().Find("BattleShowroom"); },
                 [](Panels& f) {
                     const int arrivals = f.p.menu->battle->battleArrivals();
                     f.p.menu->ChangeUIState();
                     f.p.menu->garage->SwitchGarageModeCar();
                     return !f.p.menu->battle->battleModeCar && f.p.menu->battle->battleArrivals() == arrivals + 1;
                 }},
        // The toast and the profile notice have a canvas of their own.
        GoneCase{"MenuToastCanvas", [](Panels& f) { return f.hw.world().Find("Toast Root"); },
                 [](Panels& f) {
                     f.p.menu->ShowMenuToast("Hello");
                     f.p.menu->RefreshProfileNotice();
                     f.p.menu->Hide(false);
                     return !f.p.menu->toastObj && !f.p.menu->gameObject().activeSelf();
                 }},
        GoneCase{"MenuQuitQuestion", [](Panels& f) { return &f.p.quit->gameObject(); },
                 [](Panels& f) {
                     f.p.menu->ButtonBack();
                     return !f.p.menu->quitPanel && f.p.menu->indexSelect == MenuPanel::kBattle;
                 }},
        GoneCase{"PauseHud", [](Panels& f) { return &f.p.game->gameObject(); },
                 [](Panels& f) {
                     f.p.pause->Pause();
                     return !f.p.pause->isPaused() && Time::timeScale == 1.f;
                 }},
        // A feed line removed before its own slide-out took it off the list.
        GoneCase{"HudKillLine",
                 [](Panels& f) {
                     f.p.game->Show(false);
                     f.p.game->ShowKillLine("A", "B");
                     return &f.p.game->currentKillRecords.front()->gameObject();
                 },
                 [](Panels& f) {
                     f.p.game->ShowKillLine("C", "D");
                     const UIKillRecord* newest = f.p.game->currentKillRecords.back().get();
                     return newest && newest->killerLabel->text == "C" &&
                            newest->transform().localPosition().y == 55.f;
                 }},
        // The confetti plays under the main camera.
        GoneCase{"ResultConfetti", [](Panels&) { return GameObject::FindWithTag("MainCamera"); },
                 [](Panels& f) {
                     f.gm->match.playerInGameRank = 1;
                     f.gm->GameOver(true);
                     return !f.p.end->rewardSuccessEffect && f.p.end->titleLabel->text == "Success!" &&
                            f.p.end->rewardSuccessAnchor->activeSelf();
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace td
