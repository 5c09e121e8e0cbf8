// Whole matches through the menu's start button, the fight on autopilot, the result screen and
// its reset button.
#include <gtest/gtest.h>

#include "engine/audio/audio_engine.h"
#include "engine/audio/recording_audio_backend.h"
#include "engine/ui/ui_label.h"
#include "match/game_manager.h"
#include "match/game_world.h"
#include "state/spawn_item.h"
#include "scene/game_scene.h"
#include "scene/headless_match.h"
#include "support/headless_world.h"
#include "ui/game_panel.h"
#include "ui/menu_panel.h"
#include "ui/menu_battle_view.h"
#include "vehicles/car_ai_control.h"
#include "vehicles/car_ai_manager.h"
#include "vehicles/car_controller.h"
#include "vehicles/car_health.h"

namespace td {
namespace {

std::vector<MatchRecord> Play(uint64_t seed, int matches) {
    testing::HeadlessWorld hw;
    const GameSceneData data = GameSceneData::Load();
    hw.BuildScene([&](World& w) { BuildGameScene(w, data); });
    MatchRunOptions options;
    options.matches = matches;
    options.seed = seed;
    options.printLines = false;
    std::vector<MatchRecord> records = PlayHeadlessMatches(hw.world(), options);

    // Back at the menu: nothing of the match is left and every spawn point is free.
    GameManager* gm = hw.world().GetService<GameManager>();
    EXPECT_EQ(gm->match.mGameState, E_GameState::ReadyGame);
    EXPECT_EQ(hw.world().FindObjectOfType<CarController>(), nullptr);
    for (SpawnItem* spot : gm->currentGameWorld->spawnItems) EXPECT_TRUE(spot->IsSpawnEnable());
    return records;
}

TEST(HeadlessMatch, EndsWithAResultAndAResetAndRepeatsForTheSameSeed) {
    std::vector<MatchRecord> first = Play(3, 2);
    ASSERT_EQ(first.size(), 2u);
    for (const MatchRecord& r : first) {
        EXPECT_TRUE(r.finished) << "seed " << r.seed;
        EXPECT_GE(r.playerRank, 1);
        EXPECT_LE(r.playerRank, 10);
        EXPECT_EQ(r.success, r.playerRank == 1 && r.opponentsLeft == 0);
        // The result screen's pay: 30 a kill, plus 50 on the podium or 20 elsewhere.
        EXPECT_EQ(r.gold, 30 * r.kills + (r.playerRank <= 3 ? 50 : 20));
        EXPECT_GT(r.simulatedSeconds, 4.6);
    }
    std::vector<MatchRecord> again = Play(3, 2);
    ASSERT_EQ(again.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(again[i].arena, first[i].arena);
        EXPECT_EQ(again[i].frames, first[i].frames);
        EXPECT_EQ(again[i].playerRank, first[i].playerRank);
        EXPECT_EQ(again[i].kills, first[i].kills);
        EXPECT_EQ(again[i].gold, first[i].gold);
    }
}


// A capped match ranks the player among the cars still driving, not as the match before it did.
TEST(HeadlessMatch, AMatchStoppedAtTheCapReportsItsOwnRank) {
    testing::HeadlessWorld hw;
    const GameSceneData data = GameSceneData::Load();
    hw.BuildScene([&](World& w) { BuildGameScene(w, data); });
    MatchRunOptions options;
    options.seed = 4;
    options.printLines = false;
    options.maxMatchSeconds = 9.0;  // the countdown and a few seconds of the fight
    const std::vector<MatchRecord> records = PlayHeadlessMatches(hw.world(), options);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_FALSE(records[0].finished);
    EXPECT_GT(records[0].opponentsLeft, 0);
    EXPECT_EQ(records[0].playerRank, records[0].opponentsLeft + 1);
}

// The HUD's count is the match's own from the moment it opens: ten cars through the countdown.
TEST(HeadlessMatch, TheCarsLeftCountIsRightDuringTheCountdown) {
    testing::HeadlessWorld hw;
    const GameSceneData data = GameSceneData::Load();
    hw.BuildScene([&](World& w) { BuildGameScene(w, data); });
    hw.StepSeconds(1.0);
    GameManager& gm = *hw.world().GetService<GameManager>();
    gm.menuPanel->battle->ButtonStartGame();
    double at = 0.0;
    for (double step : {0.1, 1.2, 1.2, 1.2}) {
        hw.StepSeconds(step);
        at += step;
        EXPECT_EQ(gm.match.mGameState, E_GameState::ReadyGame) << at;
        EXPECT_EQ(gm.gamePanel->leftAINumLabel->text, "10") << at << " s into the countdown";
    }
}

// Two minutes after GO with more than one car alive: "Sudden death". The banner and its sound,
// no more pickups, damage doubling every 30 s, every computer car after the nearest car.
TEST(ClosingPhase, SuddenDeathComesTwoMinutesAfterGo) {
    testing::HeadlessWorld hw;
    const GameSceneData data = GameSceneData::Load();
    hw.BuildScene([&](World& w) { BuildGameScene(w, data); });
    hw.StepSeconds(1.0);
    GameManager& gm = *hw.world().GetService<GameManager>();
    gm.menuPanel->battle->ButtonStartGame();
    // Nobody falls, so the match is still running when the phase is due.
    auto holdOn = [&](double seconds) {
        for (double t = 0.0; t < seconds - 1e-9; t += 5.0) {
            for (GameCarData& car : gm.match.carsInGame)
                if (CarController* c = car.controller.get()) c->GetComponent<CarHealth>()->health = 1e9f;
            hw.StepSeconds(std::min(5.0, seconds - t));
        }
    };
    holdOn(4.6);
    ASSERT_EQ(gm.match.mGameState, E_GameState::RunGame);
    GameObject* banner = gm.gamePanel->suddenDeathBanner;
    ASSERT_NE(banner, nullptr);
    holdOn(119.9);
    EXPECT_FALSE(gm.match.suddenDeath);
    EXPECT_FALSE(banner->activeSelf());
    EXPECT_TRUE(gm.currentGameWorld->isSpawningHealth());
    const int sounds = AudioEngine::recording()->CountPlayed("sudden_death");
    holdOn(0.2);
    ASSERT_TRUE(gm.match.suddenDeath);
    EXPECT_TRUE(banner->activeSelf());
    EXPECT_EQ(gm.gamePanel->suddenDeathBanner->GetComponentInChildren<UILabel>()->text, "Sudden death");
    EXPECT_EQ(AudioEngine::recording()->CountPlayed("sudden_death"), sounds + 1);
    EXPECT_NEAR(gm.match.DamageScale(), 1.f, 0.02f);

    holdOn(10.0);
    EXPECT_FALSE(gm.currentGameWorld->isSpawningHealth()) << "no more pickups";
    for (const Ref<CarAIControl>& ref : hw.world().GetService<CarAIManager>()->playerAIs) {
        if (CarAIControl* ai = ref.get()) {
            EXPECT_EQ(ai->GetNavigationTarget(), ai->NearestCar());
        }
    }
    holdOn(20.0);
    EXPECT_NEAR(gm.match.DamageScale(), 2.f, 0.05f) << "30 s in";
    EXPECT_FALSE(banner->activeSelf()) << "the banner has made its point";
    CarHealth* health = gm.match.mPlayer->GetComponent<CarHealth>();
    health->health = 1000.f;
    const float before = health->health;
    health->Hurt(10.f, nullptr);
    EXPECT_NEAR(before - health->health, 10.f * gm.match.DamageScale(), 0.5f);
    holdOn(30.0);
    EXPECT_NEAR(gm.match.DamageScale(), 4.f, 0.1f) << "60 s in";

    // The next match starts without it.
    gm.GameReset();
    hw.StepSeconds(0.5);
    EXPECT_FALSE(gm.match.suddenDeath);
    EXPECT_EQ(gm.match.DamageScale(), 1.f);
}

}  // namespace
}  // namespace td
