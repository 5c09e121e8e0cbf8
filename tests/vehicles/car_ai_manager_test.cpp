// Putting the opponents into a match and taking them out: names, ids, records, arrows, spawn
// points, first targets, the chaser count and the reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "progress/catalogue.h"
#include "progress/data_manager.h"
#include "vehicles/ai_test_field.h"

namespace td {
namespace {

using testing::AIField;

// A seed whose first draw of the name offset is `offset`.
uint64_t SeedForNameOffset(int offset) {
    // Zero is kept as the failure value, so the search starts at 1 and the caller must assert that
    // the result is not 0.
    for (uint64_t seed = 1; seed < 100000; ++seed) {
        // Reseeding before each draw makes the result depend on the seed alone. The generator is
        // left one draw further on, so a caller has to call InitState again with the returned
        // seed.
        Random::InitState(seed);
        if (Random::Range(0, int(Catalogue::CarAIRandomNames.size())) == offset) return seed;
    }
    return 0;
}

// Fixture with ten spawn points for nine opponents, so one point stays empty and at least one of
// the two near ones is taken. Each test adds its own player before StartMatch.
class CarAIManagerTest : public ::testing::Test {
protected:
    AIField f;
    void SetUp() override {
        // Player in the middle; the two nearest spawn points are equally near.
        f.AddSpawn({-10.f, 0.f, 0.f});
        f.AddSpawn({10.f, 0.f, 0.f});
        // A far row at z = 40 with x from -60 to 45. Its closest point, x = 0, is 40 m from the
        // origin, against 10 m for the two near points.
        for (int i = 0; i < 8; ++i) f.AddSpawn({-60.f + 15.f * float(i), 0.f, 40.f});
        f.AddWaypoint({0.f, 0.f, -60.f});
        f.AddWaypoint({60.f, 0.f, 0.f});
    }
    // Rebuilds the records from nothing, then lets the manager append the opponents. The player's
    // record has to go in first, because the tests find opponent i at carsInGame[i + 1].
    void StartMatch() {
        f.gm->match.carsInGame.clear();
        GameCarData player;
        f.gm->match.carsInGame.push_back(player);
        f.manager->InitAICar();
    }
};

TEST_F(CarAIManagerTest, NineOpponentsWithConsecutiveNamesIdsRecordsArrowsAndOwnSpawnPoints) {
    f.AddPlayer({0.f, 0.f, 0.f});
    const uint64_t seed = SeedForNameOffset(10);
    ASSERT_NE(seed, 0u);
    // The search has used up a draw, so the seed is set again to make the name offset the first
    // thing drawn in InitAICar.
    Random::InitState(seed);
    StartMatch();

    ASSERT_EQ(f.manager->playerAIs.size(), 9u);
    ASSERT_EQ(f.gm->match.carsInGame.size(), 10u);
    EXPECT_EQ(f.gm->match.carsInGame[0].gameCarId, "000") << "the player's record stays first";
    // Names run on from the offset and wrap after index 14: opponent 4 gets 14, opponent 5 gets 0
    // and opponent 8 gets 3.
    const int expectedNames[9] = {10, 11, 12, 13, 14, 0, 1, 2, 3};
    // Equal positions collapse into one entry, so nine entries at the end mean that no two cars
    // share a point.
    std::set<std::tuple<float, float, float>> spots;
    for (size_t i = 0; i < 9; ++i) {
        CarAIControl* ai = f.manager->playerAIs[i].get();
        ASSERT_TRUE(ai);
        const std::string id = CatalogueId(int(i) + 1);
        const std::string name = Catalogue::CarAIRandomNames[size_t(expectedNames[i])];
        EXPECT_EQ(ai->gameObject().name(), name);
        EXPECT_EQ(ai->carController->carGameId, id);
        const std::string model = ai->carController->carTypeId;
        EXPECT_TRUE(std::find(Catalogue::CarAIPrefabID.begin(), Catalogue::CarAIPrefabID.end(), model) !=
                    Catalogue::CarAIPrefabID.end())
            << model;
        EXPECT_EQ(ai->carController->carBodyTrigger->GetComponent<UnderAttack>()->UnderAttackGameId(), id);
        EXPECT_EQ(ai->transform().parent(), &f.manager->transform());
        const GameCarData& rec = f.gm->match.carsInGame[i + 1];
        EXPECT_EQ(rec.gameCarId, id);
        EXPECT_EQ(rec.gameCarName, name);
        EXPECT_EQ(rec.killNum, 0);
        EXPECT_EQ(rec.controller.get(), ai->carController);
        GameObject* tip = ai->edgeTipObj.get();
        ASSERT_TRUE(tip) << "every opponent has its arrow";
        EXPECT_EQ(tip->transform().parent(), f.arrows);
        // The colour goes by the opponent's place in the list, not by its name or model.
        const Color want = f.manager->arrowPalette[i];
        const Color got = tip->GetComponent<UIWidget>()->color;
        EXPECT_TRUE(got.r == want.r && got.g == want.g && got.b == want.b && got.a == want.a) << "arrow " << i;
        const Vector3 p = ai->transform().position();
        spots.insert({p.x, p.y, p.z});
    }
    EXPECT_EQ(spots.size(), 9u) << "each opponent on its own spawn point";
    EXPECT_EQ(f.arrows->childCount(), 9);
}

TEST_F(CarAIManagerTest, ExactlyTheNearestStartsOnThePlayerTheEarlierOnATie) {
    CarController* player = f.AddPlayer({0.f, 0.f, 0.f});
    StartMatch();
    int chasers = 0;
    CarAIControl* first = nullptr;
    for (const Ref<CarAIControl>& ref : f.manager->playerAIs) {
        CarAIControl* ai = ref.get();
        // The limit of 11 m lies between the near points at 10 m and the far row at 40 m, with
        // room for small offsets.
        const bool near = Vec3::Distance(ai->transform().position(), player->transform().position()) < 11.f;
        if (near && !first) first = ai;
        if (ai->GetNavigationTarget() == &player->transform()) {
            ++chasers;
            EXPECT_EQ(ai, first) << "the first of the two equally near cars chases";
        } else {
            EXPECT_TRUE(ai->GetNavigationTarget()) << "every other car has a first target";
        }
    }
    EXPECT_EQ(chasers, 1);
    EXPECT_EQ(f.manager->NavigatePlayerNum(), 1);
}

TEST_F(CarAIManagerTest, EachMatchClearsThePodiumRestartsIdsAndTheResetLeavesNothing) {
    f.AddPlayer({0.f, 0.f, 0.f});
    StartMatch();
    // Stands in for the podium of a finished match. It is checked only after the second start,
    // which has to begin with an empty one.
    f.manager->gameCarRankId = {"004", "007"};
    f.manager->ResetAICars();
    EXPECT_TRUE(f.manager->playerAIs.empty());
    // The list is empty at once, but the objects and arrows are checked only after some frames
    // have let their destruction run.
    f.hw.StepFrames(10);
    EXPECT_EQ(f.arrows->childCount(), 0) << "no arrow is left";
    EXPECT_TRUE(f.manager->transform().children().empty()) << "no opponent is left";

    // Frees the spawn points first: if nine of the ten stayed taken, a second field would not fit.
    f.arena->ResetAllSpawnItems();
    StartMatch();
    EXPECT_TRUE(f.manager->gameCarRankId.empty());
    ASSERT_EQ(f.manager->playerAIs.size(), 9u);
    EXPECT_EQ(f.manager->playerAIs.front()->carController->carGameId, "001");
    EXPECT_EQ(f.manager->playerAIs.back()->carController->carGameId, "009");
}

TEST_F(CarAIManagerTest, DeadOpponentsLeaveTheListAndTheResetSkipsThem) {
    f.AddPlayer({0.f, 0.f, 0.f});
    StartMatch();
    CarAIControl* victim = f.manager->playerAIs[3].get();
    // One point more than the remaining health is sure to kill. The list is expected to shrink
    // within this call, before a frame runs.
    victim->carHealth->Hurt(victim->carHealth->health + 1.f, nullptr);
    EXPECT_EQ(f.manager->playerAIs.size(), 8u);
    f.hw.StepFrames(10);
    EXPECT_EQ(f.arrows->childCount(), 8) << "the dead car's arrow went with it";
    f.manager->ResetAICars();
    f.hw.StepFrames(10);
    EXPECT_EQ(f.arrows->childCount(), 0);
    EXPECT_TRUE(f.manager->transform().children().empty());
}

TEST_F(CarAIManagerTest, ChaserCountFollowsTargetsAndIgnoresADestroyedPlayer) {
    CarController* player = f.AddPlayer({0.f, 0.f, 0.f});
    StartMatch();
    // Overrides the first targets so that all nine chase, which gives the count a known start
    // whatever the match drew.
    for (const Ref<CarAIControl>& ref : f.manager->playerAIs) ref->SetNavigationTarget(&player->transform());
    EXPECT_EQ(f.manager->NavigatePlayerNum(), 9);
    f.manager->playerAIs[0]->SetNavigationTarget(&f.manager->playerAIs[1]->transform());
    EXPECT_EQ(f.manager->NavigatePlayerNum(), 8);
    // The other eight cars still had the player as their target, so the count must drop to 0
    // without anyone retargeting them.
    Destroy(player->gameObject());
    f.hw.StepFrame();
    EXPECT_EQ(f.manager->NavigatePlayerNum(), 0);
}

}  // namespace
}  // namespace td
