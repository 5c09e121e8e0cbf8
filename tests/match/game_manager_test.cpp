// The match manager (the arena draw, the player's car and record, the end of a match, once, and
// the reset, and haptics), with the start-up report and the gold counter of its scene.
#include <gtest/gtest.h>

#include <set>

#include "engine/app/application.h"
#include "progress/player_settings.h"
#include "engine/audio/audio_engine.h"
#include "match_fixture.h"
#include "services/sdk_manager.h"

namespace td {
namespace {

using testing::MatchFixture;
using Events = std::vector<std::string>;

// Building the fixture is the start-up itself: the service lookup, the frame rate, the log line
// and the SDK flag are checked before a single frame is stepped. The launch events come later,
// from a delay that needs frames to run.
TEST(StartupAnalytics, StartupLogsStartsServicesAndSendsFirstLaunchEventsOnce) {
    MatchFixture f;
    EXPECT_EQ(f.hw.world().GetService<GameManager>(), f.gm);
    EXPECT_EQ(Application::targetFrameRate, 60);
    EXPECT_TRUE(f.log.Contains("--------StartLoadingGame---------"));
    EXPECT_TRUE(SDKManager::Inited);
    f.hw.StepFrame();
    EXPECT_TRUE(f.Events().empty());  // 0.1 s after the first frame
    // Carries the clock past the 0.1 s delay. The list is compared whole, so a missing, extra or
    // reordered event fails.
    f.hw.StepSeconds(0.15);
    EXPECT_EQ(f.Events(), (Events{"af_open", "ge_New_Login", "af_Create_role", "af_Login", "af_RoleLogin"}));
    // The fallback passed here is 0, so a flag that was never stored would fail too.
    EXPECT_EQ(f.hw.prefs().GetInt("IsNewPlayer", 0), 1);
    // Another second must add nothing to the five events.
    f.hw.StepSeconds(1.0);
    EXPECT_EQ(f.Events().size(), 5u);
}

// The fixture's first argument is the starting gold. With a returning player, ge_New_Login and
// af_Create_role drop out of the first-launch list and the other three keep their order.
TEST(StartupAnalytics, LaterLaunchSendsOnlyTheLoginEvents) {
    MatchFixture f(0, /*returningPlayer=*/true);
    f.hw.StepSeconds(0.2);
    EXPECT_EQ(f.Events(), (Events{"af_open", "af_Login", "af_RoleLogin"}));
}

TEST(GoldCounter, GoldIsStoredAtOnceAndTheCounterEndsOnIt) {
    struct Case {
        int add;
        bool atOnce;
        int step;  // of the count-up
    };
    // The cases sit on both sides of the limit: a gain of 5 is shown at once and a gain of 6 is
    // counted up. Losses and a change of zero are shown at once whatever their size. The step
    // grows with the gain: 1 for a gain of 6, 10 for a gain of 400.
    for (Case c : {Case{5, true, 0}, Case{-5, true, 0}, Case{6, false, 1}, Case{400, false, 10},
                   Case{-100, true, 0}, Case{0, true, 0}}) {
        SCOPED_TRACE(c.add);
        MatchFixture f(1000);
        f.hw.StepFrame();
        ASSERT_EQ(f.counter->shown(), 1000);
        // Switched off by hand so that finding it enabled after AddGold proves the call turned it
        // on, even for a change of zero.
        f.pulse->SetEnabled(false);
        DataManager::AddGold(c.add);
        EXPECT_EQ(DataManager::Gold(), 1000 + c.add);  // before any animation
        EXPECT_TRUE(f.pulse->enabled());
        const int ticksBefore = AudioEngine::recording()->CountPlayed("coin_count");
        if (c.atOnce) {
            EXPECT_EQ(f.counter->shown(), 1000 + c.add);
        } else {
            // Starts with the value shown right after AddGold and then gains an entry only when
            // the number changes, so neighbouring entries differ by what one frame added.
            std::vector<int> shown{f.counter->shown()};
            for (int i = 0; i < 120; ++i) {
                f.hw.StepFrame();
                if (shown.back() != f.counter->shown()) shown.push_back(f.counter->shown());
            }
            // The first step is taken inside AddGold, before any frame: a gain of 400 already
            // shows 1010, a gain of 6 shows 1001.
            EXPECT_EQ(shown.front(), 1000 + c.step);
            // A frame takes every 0.02 s step it covers: whole steps only.
            for (size_t i = 1; i < shown.size(); ++i) EXPECT_EQ((shown[i] - shown[i - 1]) % c.step, 0);
        }
        // The count-up ticks (every fourth of its steps); a change shown at once is silent.
        const int ticks = AudioEngine::recording()->CountPlayed("coin_count") - ticksBefore;
        // A gain of 400 takes 40 steps of 10, so a tick on every fourth makes about ten; a gain of
        // 6 has six steps and makes one or two. The range from 1 to 11 covers both.
        if (c.atOnce) EXPECT_EQ(ticks, 0);
        else EXPECT_TRUE(ticks >= 1 && ticks <= 11) << ticks;
        EXPECT_EQ(f.gold->text, std::to_string(f.counter->shown()));
        f.hw.StepSeconds(1.0);
        EXPECT_EQ(f.counter->shown(), 1000 + c.add);
    }
}

// The count-up is written as 0.8 s: it takes that at 60 frames a second and at 10.
TEST(GoldCounter, TheCountUpTakesItsTimeAtAnyFrameRate) {
    // At 10 frames a second one frame covers five steps of 0.02 s, and at 24 it covers a little
    // over two, so steps and frames do not line up. A counter moving one step a frame would need
    // about 4 s for its 40 steps at 10.
    for (float fps : {60.f, 10.f, 24.f}) {
        MatchFixture f(1000);
        f.hw.StepFrame();
        DataManager::AddGold(400);
        double took = 0.0;
        // The 5 s cap ends the loop if the counter never reaches 1400; the check below then
        // reports it.
        while (f.counter->shown() != 1400 && took < 5.0) {
            f.hw.StepFrame(1.f / fps);
            took += 1.0 / fps;
        }
        EXPECT_EQ(f.counter->shown(), 1400) << fps;
        // The margin is one and a half frames plus one step, because the end can only be seen on a
        // frame: 0.045 s at 60 frames a second, 0.17 s at 10.
        EXPECT_NEAR(took, 0.8, 1.5 / fps + 0.02) << fps << " fps";
    }
}

// The loss arrives while the counter is still climbing to 400. It must show the stored 300 at
// once, and the extra second proves that the old count-up no longer moves it.
TEST(GoldCounter, ANewUpdateStopsTheRunningCountUp) {
    MatchFixture f(0);
    f.hw.StepFrame();
    DataManager::AddGold(400);
    f.hw.StepSeconds(0.1);
    DataManager::AddGold(-100);
    EXPECT_EQ(f.counter->shown(), 300);
    f.hw.StepSeconds(1.0);
    EXPECT_EQ(f.counter->shown(), 300);
}

TEST(GameManager, EveryDrawLeavesOneArenaAndItsLightOn) {
    MatchFixture f;
    f.hw.StepFrame();
    std::set<int> styles;
    // The style's number is also the index into the arenas and their lights, so each draw must
    // switch on that pair and switch off the other two, including the pair of the match before.
    for (int match = 0; match < 12; ++match) {
        f.gm->StartNewGame();
        const int style = int(f.gm->match.gameStyle);
        styles.insert(style);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(f.gm->gameWorlds[size_t(i)]->gameObject().activeSelf(), i == style);
            EXPECT_EQ(f.gm->gameWorldLights[size_t(i)]->activeSelf(), i == style);
        }
        EXPECT_EQ(f.gm->currentGameWorld, f.gm->gameWorlds[size_t(style)]);
        f.gm->GameReset();
        f.hw.StepFrame();
    }
    // All three styles must turn up within the twelve draws.
    EXPECT_EQ(styles.size(), 3u);
}

TEST(GameManager, ADestroyedArenaOrGoldLabelReadsAsAbsent) {
    MatchFixture f;
    f.hw.StepFrame();
    // Fixes the style instead of drawing it, so that the match uses arena 1, the one destroyed on
    // the next line.
    f.gm->fixedGameStyle = E_GameStyle::StyleSnow;
    DestroyImmediate(&f.gm->gameWorlds[1]->gameObject());
    DestroyImmediate(&f.gold->gameObject());
    f.gm->StartNewGame();
    // The manager's reference to the destroyed arena must test false, and the queries that depend
    // on an arena return empty lists. The player's car is still created, at the origin.
    EXPECT_FALSE(f.gm->currentGameWorld);
    EXPECT_TRUE(f.gm->match.GetGameWorldSpawnItems().empty());
    EXPECT_TRUE(f.gm->match.GetGameWorldPoint().empty());
    ASSERT_TRUE(f.gm->match.mPlayer);
    EXPECT_EQ(f.gm->match.mPlayer->transform().position(), kVec3Zero) << "no arena, no spawn point";
    // Gold is the profile's: stored without the counter that would have shown it.
    DataManager::AddGold(3);
    EXPECT_EQ(DataManager::Gold(), 3);
    // The reset has to get through without an arena or a gold label as well.
    f.gm->GameReset();
    f.hw.StepFrame();
}

TEST(GameManager, ThePlayersCarStandsOnASpawnPointWithTheFirstRecord) {
    MatchFixture f;
    f.hw.StepFrame();
    // The second pass starts with the first match's car still present, since no GameReset runs in
    // between.
    for (int match = 0; match < 2; ++match) {
        // A stale record that StartNewGame must clear: afterwards only the player's own record is
        // left, at index 0.
        f.gm->match.carsInGame.push_back({"005", "Leftover", 3, {}});
        // Held as a Ref because it reads as empty once the car is destroyed, which a plain pointer
        // could not show.
        Ref<CarController> before = f.gm->match.mPlayer;
        const bool hadCar = bool(before);
        f.gm->StartNewGame();
        CarController* car = f.gm->match.mPlayer.get();
        ASSERT_NE(car, nullptr);
        ASSERT_EQ(f.gm->match.carsInGame.size(), 1u);
        const GameCarData& rec = f.gm->match.carsInGame[0];
        EXPECT_EQ(rec.gameCarId, "000");
        EXPECT_EQ(rec.gameCarName, DataManager::PlayerName());
        EXPECT_EQ(rec.killNum, 0);
        EXPECT_EQ(rec.controller.get(), car);
        EXPECT_EQ(car->carGameId, "000");
        EXPECT_EQ(car->carTypeId, DataManager::CurrentPlayerId());
        EXPECT_EQ(car->carBodyTrigger->GetComponent<UnderAttack>()->UnderAttackGameId(), "000");
        EXPECT_EQ(car->transform().parent(), f.gm->match.gameWorldTrans);
        GameWorld& world = *f.gm->currentGameWorld;
        // The car takes one of the twelve points. If the same arena is drawn twice, the point used
        // in the first match must be free again for this to hold.
        EXPECT_EQ(f.FreeSpawns(world), 11);
        bool onUsedSpawn = false;
        // Looks for a point that is both taken and exactly where the car stands.
        for (SpawnItem* s : world.spawnItems)
            onUsedSpawn = onUsedSpawn || (!s->IsSpawnEnable() && s->transform().position() == car->transform().position());
        EXPECT_TRUE(onUsedSpawn);
        EXPECT_TRUE(world.isSpawningHealth());
        f.hw.StepFrame();
        if (hadCar) {
            EXPECT_FALSE(before);  // the earlier match's car is destroyed
        }
        EXPECT_EQ(f.gm->match.GetGameWorldPoint().size(), 4u);
    }
}

// Two records share the id 001: the kill and the lookup both go to the first. The ids 01 and 1
// must not match 001, and adding a kill for the unknown 999 changes nothing.
TEST(GameManager, RecordLookupsMatchIdsExactly) {
    MatchFixture f;
    f.gm->match.carsInGame = {{"000", "Me", 0, {}}, {"001", "Muriel", 0, {}}, {"001", "Twin", 0, {}}};
    f.gm->match.GameCarAddKillNumByID("001");
    f.gm->match.GameCarAddKillNumByID("01");
    f.gm->match.GameCarAddKillNumByID("999");
    EXPECT_EQ(f.gm->match.carsInGame[1].killNum, 1);
    EXPECT_EQ(f.gm->match.carsInGame[2].killNum, 0);
    EXPECT_EQ(f.gm->match.GetGameCarDataByID("001")->gameCarName, "Muriel");
    EXPECT_EQ(f.gm->match.GetGameCarDataByID("1"), nullptr);
}

TEST(GameManager, RunThenTheEndHoldsOverGameFor08SecondsBeforeTheResult) {
    MatchFixture f;
    f.hw.StepFrame();
    f.gm->StartNewGame();
    EXPECT_EQ(f.gm->match.mGameState, E_GameState::ReadyGame);
    f.hw.StepSeconds(0.2);
    f.gm->StartNewGameRun();
    EXPECT_EQ(f.gm->match.mGameState, E_GameState::RunGame);
    EXPECT_EQ(f.Events().back(), "GameMatchSuccess");
    f.gm->GamePreOver(true);
    EXPECT_EQ(f.gm->match.mGameState, E_GameState::OverGame);
    // 0.75 s is just short of the 0.8 s hold and the next 0.1 s crosses it, so the result must
    // appear between the two checks.
    f.hw.StepSeconds(0.75);
    EXPECT_EQ(f.gm->resultsShown(), 0);
    f.hw.StepSeconds(0.1);
    EXPECT_EQ(f.gm->resultsShown(), 1);
    EXPECT_TRUE(f.gm->lastResultSuccess());
    EXPECT_EQ(f.gm->match.mGameState, E_GameState::OverGame);
}

TEST(GameManager, AMatchEndsOnceEvenWhenACarDiesAfterTheEnd) {
    MatchFixture f;
    f.hw.StepFrame();
    f.gm->StartNewGame();
    f.gm->StartNewGameRun();
    f.hw.StepFrame();
    // Set by hand so that a late death which rewrote the rank would show.
    f.gm->match.playerInGameRank = 1;
    f.gm->GamePreOver(true);
    // A bullet still in flight kills the player after the win: the kill counts, the result stays.
    CarController* player = f.gm->match.mPlayer.get();
    ASSERT_NE(player, nullptr);
    f.gm->match.carsInGame.push_back({"004", "Wesley", 0, {}});
    // The shooter is a bare controller outside the scene; its id links the kill to Wesley's
    // record.
    CarController shooter;
    shooter.carGameId = "004";
    player->GetComponent<CarHealth>()->Hurt(10000.f, &shooter);
    // A second end with the opposite outcome must neither replace the win nor queue another
    // result. The 2 s that follow are well past the 0.8 s hold.
    f.gm->GamePreOver(false);
    f.hw.StepSeconds(2.0);
    EXPECT_EQ(f.gm->resultsShown(), 1);
    EXPECT_TRUE(f.gm->lastResultSuccess());
    EXPECT_EQ(f.gm->match.playerInGameRank, 1);
    EXPECT_EQ(f.gm->match.GetGameCarDataByID("004")->killNum, 1);
    EXPECT_FALSE(f.gm->match.mPlayer);  // still removed
}

TEST(GameManager, ResetRemovesTheCarFreesSpawnPointsAndShowsTheStoredGold) {
    MatchFixture f(250);
    f.hw.StepFrame();
    f.gm->StartNewGame();
    f.gm->StartNewGameRun();
    GameWorld& world = *f.gm->currentGameWorld;
    // With the player's own point this makes three taken, so the twelve free ones after the reset
    // cannot come from releasing the car's point alone.
    world.UseSpawnItem();
    world.UseSpawnItem();
    f.gm->GamePreOver(false);
    f.hw.StepSeconds(1.0);
    DataManager::SetGold(900);  // paid by the result screen
    f.gm->GameReset();
    EXPECT_EQ(f.gm->match.mGameState, E_GameState::ReadyGame);
    EXPECT_EQ(f.FreeSpawns(world), 12);
    EXPECT_EQ(f.counter->shown(), 900);
    // The car and everything under the arena parent are checked only after some frames have run.
    f.hw.StepSeconds(0.2);
    EXPECT_FALSE(f.gm->match.mPlayer);
    EXPECT_EQ(f.gm->match.gameWorldTrans->childCount(), 0);
    EXPECT_EQ(f.gm->match.carsInGame.size(), 1u);  // kept for the result screen until the next match
}

// Zero and negative values give a light pulse and 1 a heavy one. With the setting off, the call
// never reaches the recorder, so the count stays at three.
TEST(GameManager, HapticsFollowTheVibrationSetting) {
    MatchFixture f;
    PlayerSettings::HandheldVibrate(0);
    PlayerSettings::HandheldVibrate(-3);
    PlayerSettings::HandheldVibrate(1);
    EXPECT_EQ(f.haptics->calls, (std::vector<std::string>{"light", "light", "heavy"}));
    PlayerSettings::Vibrate = false;
    PlayerSettings::HandheldVibrate(1);
    EXPECT_EQ(f.haptics->calls.size(), 3u);
}

}  // namespace
}  // namespace td
