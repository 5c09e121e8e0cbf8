/*
 * Puts whole cars through damage, death and the end of a match, then checks what that leaves
 * behind: kill counts, feed lines, podium ids, removed drivers and the result screen. The fixture
 * registers its fake roster, the root for health bars and the game manager first; StartMatch then
 * builds the cars and their match records under matching ids. Scores, roster and feed are read
 * straight after the lethal hit, but health bars, cars and the result screen need further frames
 * to go or appear, so those checks come after a step.
 */
#include <algorithm>

#include "engine/ui/ui.h"
#include "match/game_manager.h"
#include "progress/data_manager.h"
#include "support/fake_outside_services.h"
#include "vehicles/health_bar.h"
#include "vehicles/car_death_links.h"
#include "vehicles/under_attack.h"
#include "vehicles/vehicle_world.h"

namespace td {
namespace {

using testing::VehicleWorld;

// The opponent manager as the death handling sees it.
struct FakeRoster : OpponentRoster {
    // Computer cars only: StartMatch never adds the player. The pointers do not own the cars, so
    // an entry has to leave through RemoveAlive before its car is freed.
    std::vector<CarController*> alive;
    std::vector<std::string> rank;
    std::vector<std::string> driversRemoved;
    int AliveCount() const override { return int(alive.size()); }
    CarController* AliveCar(int i) const override { return alive[size_t(i)]; }
    // Matches by address. A car that is not listed, such as the player's, leaves the list as it
    // was.
    void RemoveAlive(const CarController& car) override { std::erase(alive, &car); }
    std::vector<std::string>& RankIds() override { return rank; }
    // Only notes the id and frees nothing, so a test can tell whose driver was dismissed and that
    // the player's never is.
    void DestroyDriver(CarController& car) override { driversRemoved.push_back(car.carGameId); }
};

// Hears deaths as the HUD's kill feed does: a line per credited kill, the cars left after each.
struct FakeFeed {
    std::vector<std::string> tips;
    std::vector<int> left;
    // Connects while the feed is being constructed and captures `this`, so both vectors are
    // declared above it and a copy of the feed would not be the one listening.
    SignalConnection connection = CarHealth::died.Connect([this](const CarDeath& death) {
        // A death without a killer adds no line but still records the cars left, so `left` counts
        // deaths and `tips` counts credited kills.
        if (death.killer) {
            const auto [killer, killed] = CarHealth::KillFeedNames(death);
            tips.push_back(killer + ">" + killed);
        }
        left.push_back(CarHealth::CarsLeft(death.car));
    });
    // The signal is static and outlives every test; without this a later death would call into a
    // destroyed feed.
    ~FakeFeed() { CarHealth::died.Disconnect(connection); }
};

class CarHealthTest : public VehicleWorld {
protected:
    testing::OutsideFakes fakes;
    FakeRoster roster;
    FakeFeed feed;
    GameManager* gm = nullptr;
    Transform* bars = nullptr;
    CarController* player = nullptr;
    std::vector<CarController*> bots;

    void SetUp() override {
        VehicleWorld::SetUp();
        hw.world().SetService<OpponentRoster>(&roster);
        GameObject& barRoot = hw.Create("BloodUIRoot");
        barRoot.AddComponent<UIRoot>().mode = UIRoot::Mode::WorldSpace;
        bars = &barRoot.transform();
        gm = &hw.Create("GameManager").AddComponent<GameManager>();
        gm->match.healthBarTransform = bars;
    }

    // The player's car and `n` computer cars with their records, through their first frame.
    void StartMatch(int n) {
        // The player drives catalogue car 001 but is recorded as "000", so "001" in these tests
        // means the first computer car and `Kills("000")` is the player's count.
        player = MakeCar("001", false, {0.f, 0.2f, 0.f});
        gm->match.carsInGame.push_back({"000", DataManager::PlayerName(), 0, player});
        for (int i = 0; i < n; ++i) {
            // The game id is the index plus one: bots[1] is "002". Only the car model wraps after
            // nine, so bots[9] drives model 1 again and still has an id of its own.
            const std::string id = CatalogueId(i + 1);
            CarController* bot = MakeCar(CatalogueId(i % 9 + 1), true, {8.f * float(i + 1), 0.2f, 0.f}, 0.f, id);
            gm->match.carsInGame.push_back({id, "Bot" + id, 0, bot});
            bots.push_back(bot);
            roster.alive.push_back(bot);
        }
        hw.StepFrame();
        gm->match.mGameState = E_GameState::RunGame;
        // Drops whatever was logged while the cars were set up, so Sent answers for the running
        // match alone.
        fakes.log->Clear();
    }
    static CarHealth& Health(CarController* car) { return *car->GetComponent<CarHealth>(); }
    // Deals exactly the health left, even above the maximum, so a living victim ends on 0 and not
    // below it.
    void Kill(CarController* victim, CarController* killer) { Health(victim).Hurt(Health(victim).health, killer); }
    // The record is dereferenced unchecked: pass only ids that StartMatch has entered.
    int Kills(const std::string& id) { return gm->match.GetGameCarDataByID(id)->killNum; }
    // Compares the whole log line, including the trailing 0, so the same event logged with another
    // value does not count.
    bool Sent(const std::string& event) const {
        const auto& c = fakes.log->calls;
        return std::find(c.begin(), c.end(), "attribution.TrackEvent(" + event + ",0)") != c.end();
    }
};

TEST_F(CarHealthTest, HealthBarShowsNameColourAndFlagAndFollowsTheCar) {
    StartMatch(1);
    for (CarController* car : {player, bots[0]}) {
        HealthBar* bar = Health(car).healthBar.get();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->transform().parent(), bars);
        EXPECT_NEAR(bar->transform().localScale().x, 0.03f, 1e-6f);
        EXPECT_EQ(bar->player.get(), &Health(car));
        EXPECT_EQ(bar->flagImage->gameObject().activeSelf(), car->isAI);
        EXPECT_FLOAT_EQ(Health(car).health, Health(car).healthMax);
    }
    UILabel* playerName = Health(player).healthBar->carName;
    EXPECT_EQ(playerName->text, DataManager::PlayerName());
    EXPECT_EQ(playerName->color, Color(1.f, 0.91f, 0.14f, 1.f));
    UILabel* botName = Health(bots[0]).healthBar->carName;
    EXPECT_EQ(botName->text, "Bot001");
    EXPECT_EQ(botName->color, Color(0.1f, 0.14f, 0.24f, 1.f));

    player->transform().SetPosition({20.f, 0.5f, -7.f});
    hw.StepFrame();
    // The offset is in world axes and does not turn with the car. The position is read after the
    // step because physics may have moved the car during that frame.
    const Vector3 expected = player->transform().position() + Vector3(-1.f, 3.f, 1.6f);
    EXPECT_LT(Vec3::Distance(Health(player).healthBar->transform().position(), expected), 1e-3f);
}

TEST_F(CarHealthTest, TickCountFollowsMaximumHealth) {
    StartMatch(0);
    HealthBar* bar = Health(player).healthBar.get();
    struct Case {
        float healthMax;
        int ticks;
    };
    // The upper limits are inclusive: 500 still gives three ticks and 501 gives five. The same bar
    // is set up five times, so the exact counts also show that old ticks do not pile up.
    for (Case c : {Case{100.f, 3}, Case{500.f, 3}, Case{501.f, 5}, Case{1000.f, 5}, Case{1001.f, 7}}) {
        Health(player).healthMax = c.healthMax;
        bar->InitPlayer(&Health(player));
        EXPECT_EQ(bar->foreGroundAnchor->childCount(), c.ticks) << c.healthMax;
    }
    // Read after the last case, so this is the first tick of the seven-tick bar.
    EXPECT_FLOAT_EQ(bar->foreGroundAnchor->GetChild(0)->localPosition().x, -45.f);
}

TEST_F(CarHealthTest, DamageToExactlyZeroKillsAndRemovesTheCar) {
    StartMatch(3);
    CarController* victim = bots[1];
    CarHealth& h = Health(victim);
    // Held weakly: the bar and the car are freed while the test still asks about them.
    Ref<HealthBar> bar = h.healthBar;
    Ref<CarController> ref(victim);
    // Leaves 1 health, the smallest margin this test uses, so the next hit of 1 lands on exactly
    // zero and shows that zero already counts as dead.
    h.Hurt(h.healthMax - 1.f, player);
    EXPECT_FALSE(victim->isDead);
    EXPECT_NEAR(bar->healthSlider->value(), 1.f / h.healthMax, 1e-6f);
    h.Hurt(1.f, player);
    EXPECT_TRUE(victim->isDead);
    EXPECT_EQ(h.health, 0.f);
    EXPECT_EQ(Kills("000"), 1);
    EXPECT_EQ(feed.tips, std::vector<std::string>{DataManager::PlayerName() + ">Bot002"});
    // Three computer cars less one, plus the player, makes 3.
    EXPECT_EQ(feed.left, std::vector<int>{3});
    EXPECT_EQ(roster.alive.size(), 2u);
    EXPECT_EQ(roster.driversRemoved, std::vector<std::string>{"002"});
    EXPECT_TRUE(Sent("Destroy1Car"));
    EXPECT_EQ(gm->match.mGameState, E_GameState::RunGame);

    // Removal has two stages: one frame takes the bar while the car is still there, and another
    // 0.1 s takes the car.
    hw.StepFrame();
    EXPECT_FALSE(bar) << "the bar goes at once";
    EXPECT_TRUE(ref) << "the car stays a moment";
    hw.StepSeconds(0.1);
    EXPECT_FALSE(ref);
}

TEST_F(CarHealthTest, TwoLethalHitsInOneFrameCreditOneKill) {
    StartMatch(3);
    CarHealth& h = Health(bots[0]);
    const float full = h.health;
    h.Hurt(full + 10.f, bots[1]);
    h.Hurt(full, bots[2]);
    EXPECT_EQ(Kills("002"), 1);
    EXPECT_EQ(Kills("003"), 0);
    // From full health the first hit leaves -10 and the second takes off `full` again. With 100
    // health that is 100 - 110 - 100 = -110: damage goes on being subtracted, but the death is
    // handled once.
    EXPECT_FLOAT_EQ(h.health, -full - 10.f) << "the second hit only lowers health";
    EXPECT_EQ(feed.tips.size(), 1u);
    EXPECT_EQ(feed.left.size(), 1u);
    EXPECT_FALSE(Sent("Destroy1Car")) << "a computer car's kill sends nothing";
}

TEST_F(CarHealthTest, HealingGoesAboveMaximumAndNeverRevives) {
    StartMatch(1);
    CarHealth& h = Health(player);
    h.Heal(100);
    EXPECT_FLOAT_EQ(h.health, h.healthMax + 100.f);
    // Health has no ceiling, but the bar's displayed value stops at 1.
    EXPECT_FLOAT_EQ(h.healthBar->healthSlider->displayedValue(), 1.f);
    h.Hurt(50.f, bots[0]);
    EXPECT_FLOAT_EQ(h.health, h.healthMax + 50.f);
    EXPECT_FALSE(h.IsLowHealth());
    // Works out the damage that leaves 5 % of the maximum, whatever the surplus from healing was.
    h.Hurt(h.health - 0.05f * h.healthMax, bots[0]);
    EXPECT_TRUE(h.IsLowHealth());

    CarHealth& bot = Health(bots[0]);
    Kill(bots[0], player);
    // Healed before any further frame, while the dead car still exists; `bot` would dangle once
    // the car is removed. Health climbs from 0 to 50, yet the car stays dead.
    bot.Heal(50);
    EXPECT_TRUE(bots[0]->isDead);
    EXPECT_FLOAT_EQ(bot.health, 50.f);
}

TEST_F(CarHealthTest, TheLastComputerCarDyingWinsTheMatch) {
    StartMatch(1);
    Kill(bots[0], player);
    // The player's place is the number of computer cars alive plus one: none are left here, so 0 +
    // 1 = 1.
    EXPECT_EQ(gm->match.playerInGameRank, 1);
    EXPECT_EQ(gm->match.mGameState, E_GameState::OverGame);
    EXPECT_EQ(roster.rank, std::vector<std::string>{"001"});
    EXPECT_EQ(feed.left, std::vector<int>{1});
    hw.StepSeconds(1.0);
    EXPECT_EQ(gm->resultsShown(), 1);
    EXPECT_TRUE(gm->lastResultSuccess());
}

TEST_F(CarHealthTest, ThePlayerDyingWithFourLeftPlacesFifth) {
    StartMatch(4);
    Kill(player, bots[2]);
    EXPECT_TRUE(player->isDead);
    // Four computer cars outlive the player, so the place is 4 + 1 = 5.
    EXPECT_EQ(gm->match.playerInGameRank, 5);
    EXPECT_EQ(gm->match.mGameState, E_GameState::OverGame);
    EXPECT_TRUE(roster.rank.empty()) << "with three or more left the podium list is not touched";
    EXPECT_EQ(feed.left, std::vector<int>{5});
    EXPECT_EQ(Kills("003"), 1);
    EXPECT_TRUE(roster.driversRemoved.empty());
    hw.StepSeconds(1.0);
    EXPECT_EQ(gm->resultsShown(), 1);
    EXPECT_FALSE(gm->lastResultSuccess());
}

struct PodiumCase {
    const char* name;
    std::vector<int> deaths;  // computer car indices in order of death; -1 is the player
    std::vector<std::string> rank;
    int playerRank;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name; without it a
// failure would show the struct's raw bytes.
void PrintTo(const PodiumCase& c, std::ostream* os) { *os << c.name; }

class PodiumTest : public CarHealthTest, public ::testing::WithParamInterface<PodiumCase> {};

TEST_P(PodiumTest, PodiumOrderAsCarsFall) {
    const PodiumCase& c = GetParam();
    StartMatch(3);
    // Bots[2] is the player's killer because it is still alive in each case where the player dies.
    for (int d : c.deaths) Kill(d < 0 ? player : bots[size_t(d)], d < 0 ? bots[2] : player);
    EXPECT_EQ(roster.rank, c.rank);
    EXPECT_EQ(gm->match.playerInGameRank, c.playerRank);
}

// In all three cases 001 falls first, too early for the podium, so the list is 002, 003. The
// player's place follows from the computer cars still alive: none gives 1, two give 3, one gives
// 2.
INSTANTIATE_TEST_SUITE_P(Deaths, PodiumTest,
                         ::testing::Values(PodiumCase{"PlayerWinsFromTwoLeft", {0, 1, 2}, {"002", "003"}, 1},
                                           PodiumCase{"PlayerDiesWithTwoLeft", {0, -1}, {"002", "003"}, 3},
                                           PodiumCase{"PlayerDiesWithOneLeft", {0, 1, -1}, {"002", "003"}, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CarHealthTest, AMatchEndsOnce) {
    StartMatch(3);
    // The raw pointers in `bots` dangle once the cars are removed, so the final check needs weak
    // references.
    std::vector<Ref<CarController>> botRefs(bots.begin(), bots.end());
    Kill(player, bots[0]);
    ASSERT_EQ(gm->match.playerInGameRank, 4);
    hw.StepFrame();
    // A bullet still in flight finishes off the last two computer cars after the end.
    Kill(bots[1], bots[2]);
    // The three kills share one frame, so cars that are already dead can still be named as victim
    // or killer.
    Kill(bots[2], bots[0]);
    Kill(bots[0], bots[0]);
    EXPECT_EQ(Kills("003"), 1);
    // Bots[0] is credited for the player, for bots[2] and for itself: a self-inflicted death
    // counts as a kill too.
    EXPECT_EQ(Kills("001"), 3) << "later deaths still credit their killers";
    EXPECT_EQ(feed.tips.size(), 4u);
    EXPECT_EQ(feed.left, (std::vector<int>{4, 3, 2, 1}));
    EXPECT_TRUE(roster.alive.empty());
    EXPECT_EQ(gm->match.playerInGameRank, 4) << "the loss stays a loss";
    EXPECT_TRUE(roster.rank.empty()) << "the podium is not rewritten";
    hw.StepSeconds(2.0);
    EXPECT_EQ(gm->resultsShown(), 1) << "the result screen is shown and paid once";
    EXPECT_FALSE(gm->lastResultSuccess());
    for (const Ref<CarController>& b : botRefs) EXPECT_FALSE(b) << "every dead car is removed";
}

TEST_F(CarHealthTest, CarsLeftCountAfterEachDeathIncludesThePlayer) {
    StartMatch(4);
    Kill(bots[3], player);
    Kill(bots[0], bots[1]);
    Kill(player, bots[1]);
    Kill(bots[2], bots[1]);
    // Each figure is the computer cars alive plus one, and the player's own death does not lower
    // it: 3 + 1, 2 + 1, still 2 + 1, then 1 + 1.
    EXPECT_EQ(feed.left, (std::vector<int>{4, 3, 3, 2}));
}

TEST_F(CarHealthTest, ResetRemovalCreditsNothing) {
    StartMatch(2);
    Ref<CarController> bot(bots[0]);
    // Skips Hurt, so there is no killer to credit; the driver and the car still go as they do
    // after a kill.
    Health(bots[0]).DestroySelf();
    hw.StepSeconds(0.2);
    EXPECT_FALSE(bot);
    EXPECT_EQ(roster.driversRemoved, std::vector<std::string>{"001"});
    EXPECT_TRUE(feed.tips.empty());
    EXPECT_EQ(Kills("000"), 0);
    EXPECT_FALSE(Sent("Destroy1Car"));
}

TEST_F(CarHealthTest, BodyTriggerCarriesTheGameId) {
    StartMatch(1);
    GameObject* trigger = bots[0]->carBodyTrigger;
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->CompareTag("UnderAttack"));
    EXPECT_EQ(trigger->layer(), LayerMask::NameToLayer("UnderAttack"));
    auto* id = trigger->GetComponent<UnderAttack>();
    ASSERT_NE(id, nullptr);
    id->SetUnderAttackGameId("001");
    EXPECT_EQ(id->UnderAttackGameId(), "001");
    // The trigger's collider belongs to the car's own rigidbody, and the parent lookup below
    // climbs from it to the car's health, so code holding just the trigger can reach both.
    EXPECT_EQ(trigger->GetComponent<Collider>()->attachedRigidbody(), &Body(*bots[0]));
    EXPECT_TRUE(trigger->GetComponent<Collider>()->isTrigger());
    EXPECT_EQ(trigger->GetComponentInParent<CarHealth>(), &Health(bots[0]));
}

}  // namespace
}  // namespace td
