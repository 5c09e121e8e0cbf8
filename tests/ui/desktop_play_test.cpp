// The game scene played as on a desktop: a whole sitting by keyboard alone and by gamepad alone,
// pause that freezes the match and resumes it exactly, leaving a match, the quit question, the
// name dialog's keys, and a close mid-match that keeps every stored value.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string_view>
#include <unistd.h>

#include "engine/app/application.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/recording_audio_backend.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_focus.h"
#include "match/game_manager.h"
#include "platform/file_preference_store.h"
#include "progress/data_manager.h"
#include "scene/game_scene.h"
#include "support/headless_world.h"
#include "ui/daily_login_panel.h"
#include "ui/end_panel.h"
#include "ui/gift_package_panel.h"
#include "ui/lucky_wheel_panel.h"
#include "ui/setting_panel.h"
#include "ui/game_panel.h"
#include "ui/menu_panel.h"
#include "ui/menu_battle_view.h"
#include "ui/pause_panel.h"
#include "ui/quit_panel.h"
#include "vehicles/car_controller.h"
#include "vehicles/car_health.h"

namespace td {
namespace {

using testing::HeadlessWorld;

const GameSceneData& SceneData() {
    // Loaded on first use and shared by the tests in this process. It is const, so no test can
    // change it for the next.
    static const GameSceneData data = GameSceneData::Load();
    return data;
}

// The keys and pad buttons of one device, so one script plays either way.
struct Device {
    // Also the ending of the parameterised test's name, so it must be unique and keep to letters,
    // digits and underscores, as gtest requires.
    const char* name;
    std::function<void(HeadlessWorld&, UINavDirection)> move;
    std::function<void(HeadlessWorld&)> press, back, pause, next, previous;
    // Unlike the taps above it steps no frames and the input stays held, so the caller steps the
    // frames and must call it again with false.
    std::function<void(bool)> throttle;  // drive forward while true
};

// gtest finds this by argument lookup. Without it a Device would print as raw bytes, which the
// TestNames check rejects.
void PrintTo(const Device& d, std::ostream* os) { *os << d.name; }

// Depth first, with the root itself included, so the first match in child order wins. A null root
// comes back as null.
GameObject* FindByName(GameObject* root, std::string_view name) {
    if (!root || root->name() == name) return root;
    for (Transform* c : root->transform().children())
        if (GameObject* found = FindByName(&c->gameObject(), name)) return found;
    return nullptr;
}

// Press and release each get their own frame, so the game sees both changes. A tap therefore moves
// the scene on by two frames, which matters where frames are counted.
void Tap(HeadlessWorld& hw, SDL_Scancode k) {
    Input::InjectKey(k, true);
    hw.StepFrame();
    Input::InjectKey(k, false);
    hw.StepFrame();
}

void Tap(HeadlessWorld& hw, SDL_GameControllerButton b) {
    Input::InjectGamepadButton(0, b, true);
    hw.StepFrame();
    Input::InjectGamepadButton(0, b, false);
    hw.StepFrame();
}

Device Keyboard() {
    return {"keyboard",
            [](HeadlessWorld& hw, UINavDirection d) {
                // Right is the fallback, so a direction added to the enum would silently act as
                // Right here and in Gamepad().
                Tap(hw, d == UINavDirection::Up     ? SDL_SCANCODE_UP
                        : d == UINavDirection::Down ? SDL_SCANCODE_DOWN
                        : d == UINavDirection::Left ? SDL_SCANCODE_LEFT
                                                    : SDL_SCANCODE_RIGHT);
            },
            [](HeadlessWorld& hw) { Tap(hw, SDL_SCANCODE_RETURN); },
            [](HeadlessWorld& hw) { Tap(hw, SDL_SCANCODE_ESCAPE); },
            [](HeadlessWorld& hw) { Tap(hw, SDL_SCANCODE_P); },
            [](HeadlessWorld& hw) { Tap(hw, SDL_SCANCODE_E); },
            [](HeadlessWorld& hw) { Tap(hw, SDL_SCANCODE_Q); },
            [](bool on) { Input::InjectKey(SDL_SCANCODE_W, on); }};
}

// SDL's vertical stick axis is negative when pushed away from the player, so full throttle is -1
// and letting go is 0.
Device Gamepad() {
    return {"gamepad",
            [](HeadlessWorld& hw, UINavDirection d) {
                Tap(hw, d == UINavDirection::Up     ? SDL_CONTROLLER_BUTTON_DPAD_UP
                        : d == UINavDirection::Down ? SDL_CONTROLLER_BUTTON_DPAD_DOWN
                        : d == UINavDirection::Left ? SDL_CONTROLLER_BUTTON_DPAD_LEFT
                                                    : SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
            },
            [](HeadlessWorld& hw) { Tap(hw, SDL_CONTROLLER_BUTTON_A); },
            [](HeadlessWorld& hw) { Tap(hw, SDL_CONTROLLER_BUTTON_B); },
            [](HeadlessWorld& hw) { Tap(hw, SDL_CONTROLLER_BUTTON_START); },
            [](HeadlessWorld& hw) { Tap(hw, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER); },
            [](HeadlessWorld& hw) { Tap(hw, SDL_CONTROLLER_BUTTON_LEFTSHOULDER); },
            [](bool on) { Input::InjectGamepadAxis(0, SDL_CONTROLLER_AXIS_LEFTY, on ? -1.f : 0.f); }};
}

// The whole game scene, ready at the menu. `hw` is declared before `audio`, so the world exists
// when recording is switched on, and both come before the constructor body builds the scene.
struct Game {
    HeadlessWorld hw;
    RecordingAudioBackend& audio = AudioEngine::UseRecording();
    GameManager* gm = nullptr;
    UISystem* ui = nullptr;

    // A first launch opens the daily gift; unless asked to keep it, it is closed unclaimed.
    explicit Game(uint64_t seed = 7, bool keepDailyGift = false) {
        UIScreen::SetSize(1280, 720);
        // Seeded before the scene is built, so random draws made while building repeat too. The
        // pause test relies on this to play the same match twice.
        Random::InitState(seed);
        hw.BuildScene([&](World& w) { BuildGameScene(w, SceneData()); });
        gm = hw.world().GetService<GameManager>();
        ui = UISystem::Find(hw.world());
        // The daily gift opens by itself within these frames, so it can only be closed after them.
        hw.StepFrames(30);
        if (!keepDailyGift)
            if (auto* daily = Panel<DailyLoginPanel>(); daily && daily->gameObject().activeSelf()) daily->ButtonClose();
        hw.StepFrame();
    }
    template <typename T>
    T* Panel() {
        // The argument takes in inactive objects, so tests can fetch a panel such as PausePanel
        // while it is still closed.
        return hw.world().FindObjectOfType<T>(true);
    }
    // Gives the name of the panel or question that now has the input, which lets a failed check
    // print something readable.
    std::string Top() {
        ui->Layout();  // headless, the UI lays out only for a pointer
        UIFocusScope* s = ui->navigator().TopScope(ui->nodes());
        return s ? s->gameObject().name() : "(none)";
    }
    // The fallback name keeps a missing focus a readable failure instead of a null access.
    std::string Focused() {
        GameObject* go = ui->navigator().focused();
        return go ? go->name() : "(none)";
    }
    CarController* player() { return gm->match.mPlayer.get(); }
    // A failed ASSERT in a helper returns from the helper alone and the test goes on, so callers
    // that need the match should check it themselves, as the Sitting test does with the player.
    void ToRunning() {
        ASSERT_TRUE(hw.StepUntil([&] { return gm->match.mGameState == E_GameState::RunGame; }, 400));
    }
    // Frames, not seconds: while paused, game time stands still.
    void Frames(int n) { hw.StepFrames(n); }
};

// ---------------------------------------------------------------------------------------------
// A whole sitting: claim the gift, start, drive, pause, resume, finish, continue, open the garage,
// unlock nothing, quit.

class Sitting : public ::testing::TestWithParam<Device> {};

TEST_P(Sitting, PlaysFromTheGiftToQuitWithOneDeviceAlone) {
    const Device d = GetParam();
    Game g(7, true);
    ASSERT_EQ(g.Top(), "DailyLoginPanel") << "a first launch opens the daily gift";
    const int gold = DataManager::Gold();
    // No key has been used yet, so the focus is still hidden. The press below may only reveal it,
    // which is why the gold is compared before and after: otherwise a stray first press would
    // claim the gift.
    EXPECT_FALSE(g.ui->navigator().highlightShown());
    d.press(g.hw);  // the first press shows the focus
    EXPECT_EQ(g.Focused(), "ButtonGetDailyGift");
    EXPECT_EQ(DataManager::Gold(), gold);
    d.press(g.hw);
    EXPECT_GT(DataManager::Gold(), gold) << "the gift was claimed";
    g.Frames(30);
    ASSERT_EQ(g.Top(), "MenuPanel");
    EXPECT_EQ(g.Focused(), "StartButton") << "the battle view starts on START";

    d.press(g.hw);
    ASSERT_EQ(g.Top(), "GamePanel") << "the match counts down";
    g.ToRunning();
    ASSERT_NE(g.player(), nullptr);
    // Kept to measure the distance driven. More than 3 units in 120 frames shows that the held
    // input really reached the car.
    const Vector3 start = g.player()->transform().position();
    d.throttle(true);
    g.Frames(120);
    d.throttle(false);
    EXPECT_GT(glm::length(g.player()->transform().position() - start), 3.f) << "the car drove";

    d.pause(g.hw);
    ASSERT_EQ(g.Top(), "PausePanel");
    EXPECT_EQ(g.Focused(), "ButtonResume");
    // Frames keep running while paused, so an unchanged game time is what shows the freeze. The
    // values can be compared exactly because nothing is added to the time.
    const double frozen = Time::time;
    g.Frames(60);
    EXPECT_EQ(Time::time, frozen);
    d.press(g.hw);
    EXPECT_EQ(g.Top(), "GamePanel") << "resumed";
    EXPECT_EQ(Time::timeScale, 1.f);

    // Let the match end by itself, then continue from the result screen.
    ASSERT_TRUE(g.hw.StepUntil([&] { return g.Top() == "EndPanel"; }, 60 * 600));
    g.Frames(1);
    EXPECT_EQ(g.Focused(), "ResetButton");
    EXPECT_TRUE(g.ui->navigator().highlightShown()) << "still in key or pad play";
    d.press(g.hw);
    ASSERT_EQ(g.Top(), "MenuPanel");
    // The match state is back to its start, so another match could begin from the menu.
    EXPECT_EQ(g.gm->match.mGameState, E_GameState::ReadyGame);

    // The garage is one view to the left; nothing is unlocked there.
    ASSERT_NE(World::Current()->GetService<DataManager>(), nullptr);
    // Taken before the garage is opened, to show that looking in and backing out unlocks nothing.
    const int carsUnlocked = World::Current()->GetService<DataManager>()->GetUnlockCarNum();
    d.previous(g.hw);
    // Time for the menu to slide to the other view before its index is read. The way back gets the
    // same.
    g.Frames(90);
    EXPECT_EQ(g.Panel<MenuPanel>()->indexSelect, MenuPanel::kGarage);
    d.back(g.hw);
    g.Frames(90);
    EXPECT_EQ(g.Panel<MenuPanel>()->indexSelect, MenuPanel::kBattle) << "Back goes to the battle view first";
    EXPECT_EQ(World::Current()->GetService<DataManager>()->GetUnlockCarNum(), carsUnlocked);

    d.back(g.hw);
    ASSERT_EQ(g.Top(), "QuitPanel");
    EXPECT_EQ(g.Focused(), "ButtonNo") << "the safe answer comes first";
    // Read just before the answer, so the save counted below belongs to Yes and not to the match
    // or the menu.
    const int saves = g.hw.prefs().saveCount;
    // Yes sits to the left of No, so it takes a deliberate move to reach it.
    d.move(g.hw, UINavDirection::Left);
    EXPECT_EQ(g.Focused(), "ButtonYes");
    d.press(g.hw);
    EXPECT_TRUE(Application::quitRequested());
    EXPECT_EQ(Application::exitCode(), 0);
    EXPECT_GT(g.hw.prefs().saveCount, saves) << "Yes saves";
}

// The device name becomes the last part of the test's name, so a failure reads as keyboard or
// gamepad instead of an index.
INSTANTIATE_TEST_SUITE_P(Devices, Sitting, ::testing::Values(Keyboard(), Gamepad()),
                         [](const ::testing::TestParamInfo<Device>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------------------------------------
// Pause

struct Snapshot {
    // Positions and health run in step, with one entry in both for each car that still has a
    // controller. The defaulted comparison is exact, with no tolerance, so the slightest movement
    // shows.
    std::vector<Vector3> positions;
    std::vector<float> health;
    double time = 0.0;
    int kills = 0;
    bool operator==(const Snapshot&) const = default;
};

Snapshot Take(Game& g) {
    Snapshot s;
    for (const GameCarData& r : g.gm->match.carsInGame) {
        // Counted before the controller check, so kills stay in the sum for a car whose controller
        // is gone.
        s.kills += r.killNum;
        if (CarController* c = r.controller.get()) {
            s.positions.push_back(c->transform().position());
            CarHealth* h = c->GetComponent<CarHealth>();
            // A car without a health component still adds an entry, so the two lists stay the same
            // length.
            s.health.push_back(h ? h->health : -1.f);
        }
    }
    s.time = Time::time;
    return s;
}

TEST(Pause, FreezesTheMatchAndResumesExactlyWhereItStopped) {
    // The same match twice: once with a long pause in the middle, once straight through to the
    // same game time.
    auto play = [](bool withPause, double until) {
        // The same seed for both runs, so the pause is the one intended difference between them.
        Game g(11);
        g.Panel<MenuPanel>()->battle->ButtonStartGame();
        g.ToRunning();
        // Holds the throttle without any key events, so the cars are moving when the pause comes
        // and a leak would show in the positions.
        Input::SetAxisOverride("Vertical", 1.f);
        g.Frames(90);
        if (withPause) {
            PausePanel* pause = g.Panel<PausePanel>();
            GamePanel* hud = g.Panel<GamePanel>();
            EXPECT_TRUE(hud->JoystickUI->activeSelf());
            // Escape pauses here and P resumes below, so both keys are covered.
            Tap(g.hw, SDL_SCANCODE_ESCAPE);
            EXPECT_TRUE(pause->isPaused());
            EXPECT_FALSE(hud->JoystickUI->activeSelf()) << "the joystick hides";
            EXPECT_TRUE(AudioEngine::paused());
            EXPECT_TRUE(g.audio.Sounding().empty()) << "every match sound holds";
            // Taken after the tap's two frames, when the pause is already in force. A frame of
            // play slipping in later would change it.
            const Snapshot frozen = Take(g);
            g.Frames(300);
            EXPECT_EQ(Take(g), frozen) << "nothing of the match moved";
            Tap(g.hw, SDL_SCANCODE_P);
            EXPECT_FALSE(pause->isPaused());
            EXPECT_TRUE(hud->JoystickUI->activeSelf());
            EXPECT_FALSE(AudioEngine::paused());
            EXPECT_FALSE(g.audio.Sounding().empty()) << "the engines sound again";
            // The match plays on after the pause, so a small difference left by it has time to
            // grow into the cars' positions.
            g.Frames(200);
        } else {
            while (Time::time < until - 1e-9) g.Frames(1);
        }
        Snapshot s = Take(g);
        // The override stays until it is cleared, so it is removed at the end of each run and does
        // not reach whatever plays next.
        Input::ClearAxisOverrides();
        return s;
    };
    // The paused run has to come first, because the time it ends at is the target for the straight
    // one. That run steps single frames up to it, and the 1e-9 keeps rounding in the summed time
    // from adding one frame too many.
    const Snapshot paused = play(true, 0.0);
    const Snapshot straight = play(false, paused.time);
    // Two empty lists would also compare equal, so this makes sure there were cars to compare.
    ASSERT_FALSE(straight.positions.empty());
    EXPECT_EQ(paused.positions, straight.positions);
    EXPECT_EQ(paused.health, straight.health);
    EXPECT_EQ(paused.kills, straight.kills);
    EXPECT_DOUBLE_EQ(paused.time, straight.time);
}

TEST(Pause, OnlyWhileAMatchCountsDownOrRuns) {
    Game g;
    PausePanel* pause = g.Panel<PausePanel>();
    // Called directly, so the refusal has to come from Pause() itself and not from a hidden button
    // or an unread key.
    pause->Pause();
    EXPECT_FALSE(pause->isPaused()) << "not in the menu";
    g.Panel<MenuPanel>()->battle->ButtonStartGame();
    g.Frames(30);
    PausePanel::PauseRunningMatch(g.hw.world());  // the window lost focus during the countdown
    EXPECT_TRUE(pause->isPaused());
    // The countdown still counts as ReadyGame, the same state the menu shows after a match. This
    // state alone therefore cannot tell whether pausing is allowed.
    EXPECT_EQ(g.gm->match.mGameState, E_GameState::ReadyGame);
    Tap(g.hw, SDL_CONTROLLER_BUTTON_START);
    EXPECT_FALSE(pause->isPaused());
    g.ToRunning();
    // Damage far beyond the car's health and with no attacker, which ends the match by the
    // player's death.
    g.player()->GetComponent<CarHealth>()->Hurt(1e6f, nullptr);
    g.Frames(2);
    EXPECT_EQ(g.gm->match.mGameState, E_GameState::OverGame);
    Tap(g.hw, SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(pause->isPaused()) << "not once the match has ended";
}

// ---------------------------------------------------------------------------------------------
// Leaving a match

TEST(LeaveMatch, IsADeathWithoutAKillerFollowedByTheUsualResult) {
    struct Case {
        const char* what;
        bool running;
    };
    for (Case c : {Case{"while running", true}, Case{"during the countdown", false}}) {
        Game g;
        g.Panel<MenuPanel>()->battle->ButtonStartGame();
        if (c.running) {
            g.ToRunning();
            g.Frames(60);
        } else {
            // Stops while the countdown is still going, so leaving has to work before the match
            // has begun to run.
            g.Frames(60);
        }
        PausePanel* pause = g.Panel<PausePanel>();
        pause->Pause();
        ASSERT_TRUE(pause->isPaused()) << c.what;
        // Summed over all cars before leaving. The same sum afterwards shows that the player's
        // exit gave nobody a kill.
        int killsBefore = 0;
        for (const GameCarData& r : g.gm->match.carsInGame) killsBefore += r.killNum;
        // Counted while the match still stands, leaving out the entry with id "000", cars without
        // a controller and dead ones. The player must then rank just behind those alive: with five
        // left, sixth.
        const int aliveOpponents = [&] {
            int n = 0;
            for (const GameCarData& r : g.gm->match.carsInGame)
                if (r.gameCarId != "000" && r.controller && !r.controller->isDead) ++n;
            return n;
        }();
        pause->ButtonLeaveMatch();
        // One frame after the button, the game must still be paused with the question up. The
        // button alone ends nothing.
        g.hw.StepFrame();
        EXPECT_TRUE(pause->isPaused()) << "it asks first: " << c.what;
        ASSERT_TRUE(pause->isAskingToLeave()) << c.what;
        pause->ButtonLeaveYes();
        EXPECT_FALSE(pause->isPaused()) << c.what;
        EXPECT_EQ(g.gm->match.mGameState, E_GameState::OverGame) << c.what;
        EXPECT_EQ(g.gm->match.playerInGameRank, aliveOpponents + 1) << c.what;
        g.hw.StepSeconds(1.0);
        EXPECT_EQ(g.Top(), "EndPanel") << c.what;
        // Exactly one result, so leaving does not also set off a second one through the usual end
        // of a match.
        EXPECT_EQ(g.gm->resultsShown(), 1) << c.what;
        EXPECT_FALSE(g.gm->lastResultSuccess()) << c.what;
        int killsAfter = 0;
        for (const GameCarData& r : g.gm->match.carsInGame) killsAfter += r.killNum;
        EXPECT_EQ(killsAfter, killsBefore) << "nobody is credited: " << c.what;
        // With the second above, six seconds pass after leaving. That is as long as the Close test
        // gives a whole countdown to reach RunGame, so one left ticking would have started the
        // match by now.
        g.hw.StepSeconds(5.0);
        EXPECT_EQ(g.gm->match.mGameState, E_GameState::OverGame) << "the countdown never starts it: " << c.what;
    }
}

// Leave match asks first, with No first, by keys, pad and mouse; only Yes ends the match.
TEST(LeaveMatch, AsksFirstAndOnlyYesLeaves) {
    for (const Device& d : {Keyboard(), Gamepad()}) {
        Game g;
        g.Panel<MenuPanel>()->battle->ButtonStartGame();
        g.ToRunning();
        PausePanel* pause = g.Panel<PausePanel>();
        // Goes from the running match to the question, so the match must not be paused when it is
        // called. Its ASSERTs leave the lambda alone, not the test.
        auto askToLeave = [&] {
            d.pause(g.hw);
            ASSERT_EQ(g.Top(), "PausePanel") << d.name;
            // On the first round the match was started by a direct call and the first key just
            // reveals the highlight. On later rounds it is already shown and the same key would
            // move the focus, so it is sent only when needed.
            if (!g.ui->navigator().highlightShown()) d.move(g.hw, UINavDirection::Down);  // shows it
            d.move(g.hw, UINavDirection::Down);
            ASSERT_EQ(g.Focused(), "ButtonLeave") << d.name;
            d.press(g.hw);
            ASSERT_EQ(g.Top(), "LeaveQuestion") << d.name;
            EXPECT_EQ(g.Focused(), "ButtonLeaveNo") << "the safe answer comes first: " << d.name;
            EXPECT_FALSE(pause->card->activeInHierarchy()) << "the question takes the card's place: " << d.name;
        };
        askToLeave();
        d.press(g.hw);  // No
        EXPECT_EQ(g.Top(), "PausePanel") << d.name;
        EXPECT_TRUE(pause->card->activeInHierarchy()) << d.name;
        EXPECT_EQ(g.Focused(), "ButtonLeave") << "back where it was: " << d.name;
        EXPECT_TRUE(pause->isPaused()) << d.name;
        d.back(g.hw);  // resumes
        EXPECT_FALSE(pause->isPaused()) << d.name;
        askToLeave();
        d.back(g.hw);  // Back is No
        EXPECT_EQ(g.Top(), "PausePanel") << d.name;
        EXPECT_EQ(g.gm->match.mGameState, E_GameState::RunGame) << d.name;
        // Back on the pause card resumes the match, which the next askToLeave needs because it
        // starts by pausing.
        d.back(g.hw);
        askToLeave();
        d.move(g.hw, UINavDirection::Left);
        EXPECT_EQ(g.Focused(), "ButtonLeaveYes") << d.name;
        d.press(g.hw);
        EXPECT_FALSE(pause->isPaused()) << d.name;
        EXPECT_EQ(g.gm->match.mGameState, E_GameState::OverGame) << d.name;
    }

    // The mouse gets a match of its own, since the loop's games have ended theirs.
    Game g;
    g.Panel<MenuPanel>()->battle->ButtonStartGame();
    g.ToRunning();
    PausePanel* pause = g.Panel<PausePanel>();
    UIRoot* root = pause->transform().root().gameObject().GetComponent<UIRoot>();
    auto click = [&](const char* name) {
        GameObject* button = FindByName(&pause->gameObject(), name);
        ASSERT_NE(button, nullptr) << name;
        // Without a pointer the headless UI does not lay itself out, so positions must be brought
        // up to date before one is read.
        g.ui->Layout();
        const Vector3 at = button->transform().position();
        const Vector2 screen = root->RootToScreen({at.x, at.y});
        // Press and release at the same point are both queued before the next frame, and the
        // frames below let the click be handled.
        Input::InjectPointer(screen, true);
        Input::InjectPointer(screen, false);
        g.Frames(2);
    };
    pause->Pause();
    g.Frames(20);
    click("ButtonLeave");
    ASSERT_TRUE(pause->isAskingToLeave());
    g.Frames(20);
    click("ButtonLeaveNo");
    // No goes back to the pause card and not to the match, so the game is still paused and can be
    // asked again.
    EXPECT_FALSE(pause->isAskingToLeave());
    EXPECT_TRUE(pause->isPaused());
    click("ButtonLeave");
    g.Frames(20);
    click("ButtonLeaveYes");
    EXPECT_EQ(g.gm->match.mGameState, E_GameState::OverGame);
}

// ---------------------------------------------------------------------------------------------
// Every pop-up over the menu: it takes the focus (on its own buttons) and Back closes it

TEST(Dialogs, EachTakesTheFocusAndBackClosesIt) {
    // `focus` is null where the test does not fix the first button. Those panels still have to
    // keep the focus inside themselves.
    struct Case {
        const char* panel;
        std::function<void(Game&)> open;
        const char* focus;  // where the focus starts
    };
    const Case cases[] = {
        {"DailyLoginPanel", [](Game&) {}, "ButtonGetDailyGift"},
        {"GiftPackagePanel", [](Game& g) { g.Panel<GiftPackagePanel>()->Show(); }, nullptr},
        {"LuckyWheelPanel", [](Game& g) { g.Panel<LuckyWheelPanel>()->Show(false); }, "ButtonSpin"},
        {"SettingPanel", [](Game& g) { g.Panel<SettingPanel>()->Show(false); }, nullptr},
        {"EditNamePanel", [](Game& g) { g.Panel<MenuPanel>()->battle->ButtonEditNameShow(); }, "Input"},
        {"QuitPanel", [](Game& g) { g.Panel<MenuPanel>()->ButtonBack(); }, "ButtonNo"},
    };
    for (const Case& c : cases) {
        // The gift opens by itself, so its case has an empty `open` and keeps it. For the others
        // it is closed first, or it would be in the way of the panel under test.
        Game g(7, std::string(c.panel) == "DailyLoginPanel");
        c.open(g);
        g.Frames(20);
        ASSERT_EQ(g.Top(), c.panel);
        // The first key just reveals the focus, so the button found here is the one the panel
        // starts on.
        Tap(g.hw, SDL_SCANCODE_DOWN);
        GameObject* focus = g.ui->navigator().focused();
        ASSERT_NE(focus, nullptr) << c.panel;
        if (c.focus) {
            EXPECT_EQ(g.Focused(), c.focus) << c.panel;
        }
        bool inside = false;
        // Climbs from the focused object to the root. The panel must be among its ancestors, or
        // the keys would be working the menu underneath.
        for (Transform* t = &focus->transform(); t; t = t->parent()) inside |= t->gameObject().name() == c.panel;
        EXPECT_TRUE(inside) << c.panel << ": the focus is on " << g.Focused();
        Tap(g.hw, SDL_SCANCODE_ESCAPE);
        g.Frames(20);
        EXPECT_EQ(g.Top(), "MenuPanel") << c.panel << " closed by Back";
        // The Back that closes a pop-up must not also count as a request to quit.
        EXPECT_FALSE(Application::quitRequested()) << c.panel;
    }
}

// ---------------------------------------------------------------------------------------------
// The quit question and the name dialog

TEST(Quit, EscapeAsksOnlyOnTheBattleViewWithNothingOpen) {
    Game g(7, true);
    Tap(g.hw, SDL_SCANCODE_ESCAPE);  // closes the daily gift
    ASSERT_EQ(g.Top(), "MenuPanel");
    MenuPanel* menu = g.Panel<MenuPanel>();
    // Gives the next Escape something to step back from, so it has to end on the battle view
    // without asking. The Escape after it finds nothing left to close and brings up the question.
    menu->ButtonGift();
    g.Frames(90);
    Tap(g.hw, SDL_SCANCODE_ESCAPE);
    g.Frames(90);
    EXPECT_EQ(menu->indexSelect, MenuPanel::kBattle);
    EXPECT_EQ(g.Top(), "MenuPanel");
    Tap(g.hw, SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(g.Top(), "QuitPanel");
    EXPECT_NE(GameObject::Find("QuitPanel")->transform().Find("Anchor/Title"), nullptr);
    Tap(g.hw, SDL_SCANCODE_ESCAPE);  // No
    EXPECT_EQ(g.Top(), "MenuPanel");
    EXPECT_FALSE(Application::quitRequested());
}

TEST(EditName, OpensTypingReturnConfirmsEscapeAndCancelKeepTheName) {
    Game g;
    MenuPanel* menu = g.Panel<MenuPanel>();
    DataManager::SetPlayerName("Old");
    struct Case {
        const char* what;
        std::function<void()> finish;
        const char* stored;
    };
    // The order matters, because all three cases share one game: Return stores Ace, then Escape
    // and Cancel type Bob and must leave Ace in place. Return and Escape are sent twice over, as a
    // key for the text field and as game input, so one press must not also act on the menu behind
    // the dialog.
    const Case cases[] = {
        {"Return", [&] { UISystem::QueueKey(UIKey::Enter); Tap(g.hw, SDL_SCANCODE_RETURN); }, "Ace"},
        {"Escape", [&] { UISystem::QueueKey(UIKey::Escape); Tap(g.hw, SDL_SCANCODE_ESCAPE); }, "Ace"},
        {"Cancel", [&] { menu->battle->editNamePanel->transform().Find("Anchor/Cancel")->gameObject()
                             .GetComponent<UIButton>()->OnUIClick(); g.Frames(1); }, "Ace"},
    };
    for (const Case& c : cases) {
        menu->battle->ButtonEditNameShow();
        g.Frames(2);
        EXPECT_EQ(g.ui->focusedInput(), menu->battle->editNameInput) << "typing goes to the field at once: " << c.what;
        // The name ends up as Ace and not OldAce, so the typed text does not get added to the old
        // name.
        UISystem::QueueText(std::string(c.what) == "Return" ? "Ace" : "Bob");
        g.Frames(1);
        c.finish();
        EXPECT_EQ(DataManager::PlayerName(), c.stored) << c.what;
        EXPECT_FALSE(menu->battle->editNamePanel->activeSelf()) << c.what;
        EXPECT_EQ(g.Top(), "MenuPanel") << c.what;
    }
}

// ---------------------------------------------------------------------------------------------
// Closing the window mid-match

TEST(Close, MidMatchTheSavedProfileLoadsWithEveryValue) {
    const auto dir = std::filesystem::temp_directory_path() / ("td-close-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    // Declared outside the block so that it outlives the world whose values it copies.
    std::map<std::string, platform::MemoryPreferenceStore::Value> written;
    {
        HeadlessWorld hw;
        AudioEngine::UseRecording();
        // Installed before the scene is built, so the whole run works on the file store. Game
        // builds its scene in its constructor, which would be too late for this.
        platform::Services::Current().preferences = std::make_unique<platform::FilePreferenceStore>(dir);
        hw.BuildScene([&](World& w) { BuildGameScene(w, SceneData()); });
        hw.StepFrames(30);
        DataManager::AddGold(123);
        DataManager::SetPlayerName("Closer");
        hw.world().FindObjectOfType<MenuPanel>(true)->battle->ButtonStartGame();
        // Long enough for the countdown to end, as the check below confirms.
        hw.StepSeconds(6.0);
        ASSERT_EQ(hw.world().GetService<GameManager>()->match.mGameState, E_GameState::RunGame);
        // What the app does when the window closes: the scene goes, the profile is saved.
        auto& prefs = static_cast<platform::FilePreferenceStore&>(*platform::Services::Current().preferences);
        // The scene goes before the save, so anything its objects store while being destroyed is
        // still written.
        hw.world().DestroySceneObjects(hw.world().activeScene());
        ASSERT_TRUE(prefs.Save());
        written = prefs.values();
    }
    // The first store went with the block above, so these values can only have come from the disk.
    platform::FilePreferenceStore again(dir);
    // Without this, an empty profile that loads as empty would pass the comparison.
    EXPECT_FALSE(written.empty());
    EXPECT_EQ(again.values(), written);
    EXPECT_EQ(again.GetString("PlayerName"), "Closer");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace td
