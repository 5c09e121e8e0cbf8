// The match's settlement as a table: experience and the one level, gold, the podium rows and the
// box, worked out without touching the profile.
#include <gtest/gtest.h>

#include "progress/data_manager.h"
#include "progress/match_settlement.h"

namespace td {
namespace {

// Runs SettleMatch over a table of match results and checks experience, level, gold and box, then
// tests the podium order and the free box slot on their own. A row holds the rank, kills and
// profile before the match, the number the box draw will return, and the values expected
// afterwards. The draw is passed in as a function, which fixes the outcome and lets the test count
// how often it is asked for. paid is the gold handed out by the match, not the balance after it.
struct SettleCase {
    const char* name;
    int rank, kills, level, exp, gold;
    float draw;
    int levelAfter, expAfter, paid;
    TreasureBoxType box;
};
// GoogleTest finds this overload by the argument's type and shows the row's name in place of its
// raw bytes.
void PrintTo(const SettleCase& c, std::ostream* os) { *os << c.name; }

class Settles : public ::testing::TestWithParam<SettleCase> {};

TEST_P(Settles, ExperienceGoldAndTheBox) {
    const SettleCase c = GetParam();
    MatchOutcome outcome;
    outcome.rank = c.rank;
    outcome.kills = c.kills;
    ProfileBefore before;
    before.level = c.level;
    before.exp = c.exp;
    before.gold = c.gold;
    int draws = 0;
    const MatchSettlement s = SettleMatch(outcome, before, [&] {
        ++draws;
        return c.draw;
    });
    EXPECT_TRUE(s.settled);
    EXPECT_EQ(s.level, c.levelAfter);
    EXPECT_EQ(s.levelUp, c.levelAfter != c.level);
    EXPECT_EQ(s.exp, c.expAfter);
    EXPECT_EQ(s.gold, c.paid);
    EXPECT_EQ(s.box, c.box);
    EXPECT_EQ(draws, c.rank <= 3 ? 1 : 0) << "one draw, for a podium finish only";
}

// The rows work out at 5 experience and 30 gold a kill, plus 50 gold for ranks 1 to 3 and 20
// below. LevelUpThenOddsOfLevel2: 45 + 10 x 5 = 95, less the 50 that level 1 needs, leaves 45;
// gold is 300 + 50. The name becomes part of the test's name, so it must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Progress, Settles,
    ::testing::Values(
        SettleCase{"WinWith4Kills", 1, 4, 1, 0, 0, 0.5f, 1, 20, 170, TypeGreen},
        SettleCase{"ThirdAtLevel1Draws095Purple", 3, 0, 1, 0, 0, 0.95f, 1, 0, 50, TypePurple},
        SettleCase{"FifthNoBox", 5, 0, 1, 0, 0, 0.5f, 1, 0, 20, TypeNull},
        // The odds are those of the level after the match: level 2 has 0.85 green.
        SettleCase{"LevelUpThenOddsOfLevel2", 1, 10, 1, 45, 0, 0.87f, 2, 45, 350, TypePurple},
        SettleCase{"OneLevelAtMost", 4, 1000, 1, 0, 0, 0.f, 2, 4950, 30020, TypeNull},
        // Past the threshold table the last one stands and the rest still runs.
        SettleCase{"Level15", 2, 400, 15, 0, 0, 0.1f, 16, 200, 12050, TypeGreen},
        SettleCase{"TopLevelKeepsItsExperience", 6, 2, 16, 10, 0, 0.f, 16, 20, 80, TypeNull},
        SettleCase{"GoldAtTheCeilingPaysWhatFits", 8, 1, 1, 0, DataManager::MaxCurrency - 10, 0.f, 1, 5, 10,
                   TypeNull}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Settlement, PodiumRowsPutThePlayerInItsPlaceAndTheOthersFromTheLowestUp) {
    MatchOutcome outcome;
    outcome.rank = 2;
    outcome.kills = 3;
    outcome.playerName = "Me";
    // The others are listed worst first, so the last entry takes the best place the player left
    // open.
    outcome.others = {PodiumPlace{"Third", 1, false}, PodiumPlace{"First", 4, false}};
    const MatchSettlement s = SettleMatch(outcome, ProfileBefore{}, [] { return 0.f; });
    ASSERT_TRUE(s.podium);
    EXPECT_EQ(s.places[0].name, "First");
    EXPECT_EQ(s.places[1].name, "Me");
    EXPECT_TRUE(s.places[1].isPlayer);
    EXPECT_EQ(s.places[1].kills, 3);
    EXPECT_EQ(s.places[2].name, "Third");
    EXPECT_EQ(s.places[2].kills, 1);
}

TEST(Settlement, ABoxIsKeptOnlyWhenASlotIsFree) {
    MatchOutcome outcome;
    outcome.rank = 1;
    ProfileBefore before;
    // A 0 marks a free slot and other numbers a stored box. Rank 1 earns a box in both calls, so
    // the slots alone decide the result.
    before.boxSlots = {1, 2, 3, 1};
    EXPECT_FALSE(SettleMatch(outcome, before, [] { return 0.f; }).boxStored);
    before.boxSlots = {1, 0, 3, 1};
    EXPECT_TRUE(SettleMatch(outcome, before, [] { return 0.f; }).boxStored);
}

}  // namespace
}  // namespace td
