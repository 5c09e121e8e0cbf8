// Rolling a box: cards per kind, chips between the count and the box's ceiling, distinct cars, and
// the pool walk that always ends.
#include <gtest/gtest.h>

#include <set>

#include "progress/catalogue.h"
#include "progress/data_manager.h"
#include "support/headless_world.h"

namespace td {
namespace {

using testing::HeadlessWorld;

// Opens treasure boxes under many random seeds and checks what must hold for each: the number of
// cards, the range of chips and no car twice. It starts with the draw of cars from the pool, goes
// on to the contents of a box, and ends with opening a stored box, where cards, chips and slots
// have to agree. Roller builds a world whose scene holds a DataManager, and a new one gives a test
// case a fresh profile. Tests that depend on chance set the seed just before the call.
struct Roller {
    HeadlessWorld hw;
    Roller() {
        hw.BuildScene([&](World& w) { w.CreateGameObject("Data").AddComponent<DataManager>(); });
    }
};

// The catalogue's car ids as a set, for looking up single ids and for comparing a full draw
// whatever its order.
std::set<std::string> Pool() { return {Catalogue::CarAIPrefabID.begin(), Catalogue::CarAIPrefabID.end()}; }

TEST(TreasureBox, DrawingCarsGivesDistinctIdsFromThePool) {
    Roller r;
    for (uint64_t seed = 1; seed <= 200; ++seed) {
        Random::InitState(seed);
        // The pool holds 9 cars, so 9 is the largest draw that can be met without a repeat and
        // must return every one. Asking for 10 gives an empty list, not a short one.
        for (int n : {1, 2, 3, 5, 9}) {
            std::vector<std::string> ids = Catalogue::RandomCarsFromPool(n);
            ASSERT_EQ(int(ids.size()), n) << "seed " << seed;
            std::set<std::string> unique(ids.begin(), ids.end());
            EXPECT_EQ(unique.size(), ids.size()) << "seed " << seed;
            for (const std::string& id : ids) EXPECT_TRUE(Pool().count(id)) << id;
            if (n == 9) {
                EXPECT_EQ(unique, Pool());
            }
        }
    }
    EXPECT_TRUE(Catalogue::RandomCarsFromPool(10).empty());
}

TEST(TreasureBox, EachKindPaysItsCardsWithinItsChipRange) {
    Roller r;
    struct Case {
        TreasureBoxType type;
        // The lowest chip count equals the number of cards: 2, 3 and 5.
        int cards, minChips, maxChips;
    } cases[] = {{TypeGreen, 2, 2, 4}, {TypePurple, 3, 3, 9}, {TypeOrange, 5, 5, 23}};
    for (const Case& c : cases) {
        // Gathers the chip counts over all 400 seeds. A single box shows only a few of them, so
        // the two ends of the range can only be checked after the loop.
        std::set<int> seen;
        for (uint64_t seed = 1; seed <= 400; ++seed) {
            Random::InitState(seed);
            std::vector<TreasureResultData> cards = Catalogue::RandTreasuresBox(c.type);
            ASSERT_EQ(int(cards.size()), c.cards) << c.type;
            std::set<std::string> cars;
            for (const TreasureResultData& card : cards) {
                EXPECT_GE(card.carChipNum, c.minChips) << c.type;
                EXPECT_LE(card.carChipNum, c.maxChips) << c.type;
                cars.insert(card.carChipId);
                seen.insert(card.carChipNum);
            }
            EXPECT_EQ(int(cars.size()), c.cards) << "cars repeat in a box of type " << c.type;
        }
        // The whole range turns up, so neither end is cut off.
        EXPECT_EQ(*seen.begin(), c.minChips) << c.type;
        EXPECT_EQ(*seen.rbegin(), c.maxChips) << c.type;
    }
    EXPECT_TRUE(Catalogue::RandTreasuresBox(TypeNull).empty());
    // A number that matches no kind of box gives an empty result, the same as TypeNull.
    EXPECT_TRUE(Catalogue::RandTreasuresBox(TreasureBoxType(7)).empty());
}

TEST(TreasureBox, AGreenBoxWithCeilingTwoPaysTwoOnEachCard) {
    Roller r;
    // The ceiling is the box's first draw: find a seed whose first draw in [2, 6) is 2.
    uint64_t seed = 1;
    for (;; ++seed) {
        Random::InitState(seed);
        // The upper end is not included, so the ceiling is 2, 3, 4 or 5. The search gives up at
        // seed 1000 and does not run for ever.
        if (Random::Range(2, 6) == 2) break;
        ASSERT_LT(seed, 1000u);
    }
    // The search has already used up the first draw. Seeding again makes the box draw that same 2
    // as its ceiling.
    Random::InitState(seed);
    std::vector<TreasureResultData> cards = Catalogue::RandTreasuresBox(TypeGreen);
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[0].carChipNum, 2);
    EXPECT_EQ(cards[1].carChipNum, 2);
}

// Opening a stored box: its cards' chips credited and its slot emptied in one save; a slot with no
// box pays and stores nothing.
TEST(TreasureBox, OpeningASlotPaysItsBoxAndEmptiesItInOneSave) {
    // The slots "1,2,0,3" hold a green, a purple, no and an orange box, which pay 2, 3, 0 and 5
    // cards. Slots -1 and 4 lie just outside the four and must leave the text as it was.
    struct Case {
        int slot;
        size_t cards;
        const char* slotsAfter;
    } cases[] = {
        {0, 2, "0,2,0,3"}, {1, 3, "1,0,0,3"}, {3, 5, "1,2,0,0"},
        {2, 0, "1,2,0,3"}, {-1, 0, "1,2,0,3"}, {4, 0, "1,2,0,3"},
    };
    for (const Case& c : cases) {
        Roller r;
        r.hw.prefs().SetString("PlayerTreasures", "1,2,0,3");
        // Counted after the slots are written, so a save made by the setup is left out.
        const int saves = r.hw.prefs().saveCount;
        const std::vector<TreasureResultData> cards = DataManager::OpenTreasureBox(c.slot);
        EXPECT_EQ(cards.size(), c.cards) << c.slot;
        EXPECT_EQ(r.hw.prefs().GetString("PlayerTreasures"), c.slotsAfter) << c.slot;
        EXPECT_EQ(r.hw.prefs().saveCount - saves, c.cards ? 1 : 0) << c.slot;
        int paid = 0, credited = 0;
        for (const TreasureResultData& card : cards) paid += card.carChipNum;
        // Adds up the chips of every car in the pool. The profile is new and starts without chips,
        // so the sum must equal what the cards show, and 0 where no box was opened.
        for (const std::string& id : Pool()) credited += DataManager::GetCarChip(id);
        EXPECT_EQ(credited, paid) << c.slot;
    }
}

}  // namespace
}  // namespace td
