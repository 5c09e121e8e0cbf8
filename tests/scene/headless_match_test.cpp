// Whole matches through the menu's start button, the fight on autopilot, the result screen and
// its reset button.
#include <gtest/gtest.h>

#include "match/game_manager.h"
#include "match/game_world.h"
#include "state/spawn_item.h"
#include "scene/game_scene.h"
#include "scene/headless_match.h"
#include "support/headless_world.h"
#include "vehicles/car_controller.h"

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
    GameManager* gm = GameManager::Instance;
    EXPECT_EQ(gm->mGameState, E_GameState::ReadyGame);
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

}  // namespace
}  // namespace td
