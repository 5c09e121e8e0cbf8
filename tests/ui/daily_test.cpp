// The daily gift panel's ladder and claims, its opening over the menu, and the lucky wheel's
// free spins, payouts and refusals, on the scene's real widget trees.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "engine/audio/audio_engine.h"
#include "engine/ui/ui.h"
#include "match/game_manager.h"
#include "platform/file_preference_store.h"
#include "progress/calendar.h"
#include "progress/data_manager.h"
#include "progress/the_lucky_roller.h"
#include "scene/panels_scene.h"
#include "scene/services_scene.h"
#include "support/fake_clock.h"
#include "support/headless_world.h"
#include "ui/daily_login_panel.h"
#include "ui/gift_package_panel.h"
#include "ui/lucky_wheel_panel.h"
#include "ui/menu_panel.h"

namespace td {
namespace {

using namespace std::chrono;
using testing::HeadlessWorld;

// Hidden panels too: a child of the canvas by name.
template <typename T>
T* Find(Transform& canvas, const char* name) {
    Transform* t = canvas.Find(name);
    // A name that is not on the canvas gives null instead of a crash, so callers can ASSERT on the
    // result.
    return t ? t->gameObject().GetComponent<T>() : nullptr;
}

// The scene, services and profile behind one test, built fresh as a local in each case. The bare
// pointers own nothing: they point into what `hw` and the installed services hold, so they must
// not be used once the fixture is gone.
struct Daily {
    HeadlessWorld hw;
    testing::FakeClock* clock = nullptr;
    GameManager* gm = nullptr;
    PanelRefs p;
    Transform* canvas = nullptr;
    DailyLoginPanel* daily = nullptr;
    LuckyWheelPanel* wheel = nullptr;

    // `prepare` sets up the stored profile before the scene wakes.
    explicit Daily(const std::function<void(platform::MemoryPreferenceStore&)>& prepare = {}) {
        // Switched before the scene is built, so sounds from the first frame on are recorded and
        // tests can count them by name.
        AudioEngine::UseRecording();
        UIScreen::SetSize(1280, 720);
        auto c = std::make_unique<testing::FakeClock>();
        // A fixed instant in place of the machine's clock, so day stamps and six-hour waits start
        // from the same point on each run.
        c->now = system_clock::from_time_t(1'800'000'000);
        // Taken before the move below empties `c`. From then on the services own the clock, and
        // this pointer is how tests move the time.
        clock = c.get();
        platform::Services::Current().clock = std::move(c);
        // Runs after the clock is installed, because a profile may need today's date
        // (OpensOverTheMenuOnceWhenDue formats it here), and before BuildScene, so the scene wakes
        // to the stored values. Calling an empty std::function would throw, hence the check.
        if (prepare) prepare(hw.prefs());
        hw.BuildScene([&](World& w) {
            BuildServices(w);
            GameObject& canvas = w.CreateGameObject("UI Root");
            canvas.AddComponent<UIRoot>();
            // The local reference hides the member of the same name, so `this->` is needed to
            // store it.
            this->canvas = &canvas.transform();
            p = BuildPanels(w, canvas.transform());
            gm = &w.CreateGameObject("GameManager").AddComponent<GameManager>();
            // Wiring takes both the manager and the panels, so it has to come after both exist.
            WirePanels(*gm, p);
        });
        // Test bodies therefore begin one frame into the scene. Those about the gift opening by
        // itself step three more.
        hw.StepFrame();
        daily = Find<DailyLoginPanel>(*canvas, "DailyLoginPanel");
        wheel = Find<LuckyWheelPanel>(*canvas, "LuckyWheelPanel");
    }
    // Reads the stored preference rather than a label, so it shows what was really paid. An unset
    // value counts as 0.
    int Gold() { return hw.prefs().GetInt("Gold", 0); }
    std::string Today() const { return Calendar::FormatShortDate(Calendar::TrustedNow()); }
    // Days shown claimed, and the highlighted day (-1 when none, -2 when several).
    int Claimed() const {
        // Also checks, day by day, that exactly one of the two icons is on. A mismatch fails the
        // test but the count goes on, with each active claimed icon adding 1.
        int n = 0;
        for (int i = 0; i < 7; ++i) {
            EXPECT_NE(daily->dailyIconGet[size_t(i)]->activeSelf(), daily->dailyIconUnGet[size_t(i)]->activeSelf());
            n += daily->dailyIconGet[size_t(i)]->activeSelf();
        }
        return n;
    }
    // Only -1 is ever replaced by an index, so a second highlight turns the result to -2 and
    // further ones leave it there.
    int Highlighted() const {
        int at = -1;
        for (int i = 0; i < 7; ++i)
            if (daily->dailyIconEffect[size_t(i)]->activeSelf()) at = at == -1 ? i : -2;
        return at;
    }
};

TEST(DailyLogin, LadderPaysAlongTheWeekAndStartsOverAfterDaySeven) {
    // The stored count is the total of claims so far, and its remainder by 7 picks the day: 7
    // gives 0 and pays 300 like a first claim, 13 gives 6 and pays 1000. The doubled row takes the
    // same day seven and pays 2 x 1000.
    struct Case {
        int stored;
        bool doubled;
        int pays;
    } cases[] = {
        {0, false, 300}, {1, false, 500}, {2, false, 600}, {3, false, 800}, {4, false, 800},
        {5, false, 900}, {6, false, 1000}, {6, true, 2000}, {7, false, 300}, {13, false, 1000},
    };
    for (const Case& c : cases) {
        Daily f([&](auto& prefs) {
            prefs.SetInt("Gold", 40);
            prefs.SetInt("GetDailyGiftNum", c.stored);
            // A stamp that is not the fake clock's day, so the claim is due.
            prefs.SetString("GetDailyGiftDay", "01/01/2000");
        });
        SCOPED_TRACE(c.stored);
        f.daily->Show(false);
        EXPECT_EQ(f.Claimed(), c.stored % 7);
        EXPECT_EQ(f.Highlighted(), c.stored % 7);
        // PlayAdsSuccess is called directly for the doubled claim, without going through
        // ButtonDoubleGetDailyGift.
        c.doubled ? f.daily->PlayAdsSuccess() : f.daily->ButtonGetDailyGift();
        // Starting from 40 shows that the gift is added to the gold and does not replace it: day
        // one ends at 340.
        EXPECT_EQ(f.Gold(), 40 + c.pays);
        EXPECT_EQ(f.hw.prefs().GetInt("GetDailyGiftNum"), c.stored + 1) << "the count never wraps";
        EXPECT_EQ(f.hw.prefs().GetString("GetDailyGiftDay"), f.Today());
        EXPECT_FALSE(f.daily->gameObject().activeSelf()) << "a claim closes the panel";
    }
}

TEST(DailyLogin, AfterDaySevenTheNextShowIsBackOnDayOneAllUnclaimed) {
    Daily f([](auto& prefs) { prefs.SetInt("GetDailyGiftNum", 6); });
    f.daily->Show(false);
    EXPECT_EQ(f.Claimed(), 6);
    f.daily->ButtonGetDailyGift();
    EXPECT_EQ(f.hw.prefs().GetInt("GetDailyGiftNum"), 7);
    // Shown again on the day of the claim. The ladder goes by the count alone, so 7 % 7 = 0 clears
    // all the ticks at once, whereas GiftPackagePanel::ClaimedDays still gives 7 until the next
    // gift is due.
    f.daily->Show(false);
    EXPECT_EQ(f.Highlighted(), 0);
    EXPECT_EQ(f.Claimed(), 0);
}

TEST(DailyLogin, OneClaimPerShowAndNoneAfterClosing) {
    Daily f([](auto& prefs) { prefs.SetInt("GetDailyGiftNum", 6); });
    // Read instead of assumed, since this profile sets no gold of its own.
    const int before = f.Gold();
    f.daily->Show(false);
    f.daily->ButtonGetDailyGift();
    // The first claim takes the count from 6 to 7 and pays 1000. This second tap and the ad reward
    // after it must add no gold, sound or count.
    f.daily->ButtonGetDailyGift();
    f.daily->PlayAdsSuccess();
    EXPECT_EQ(f.Gold(), before + 1000) << "later taps read past the ladder";
    EXPECT_EQ(AudioEngine::recording()->CountPlayed("gift_claim"), 1);
    EXPECT_EQ(f.hw.prefs().GetInt("GetDailyGiftNum"), 7);

    // The second half reopens the panel, so the refusals that follow come from closing it and not
    // from the earlier claim.
    f.daily->Show(false);
    f.daily->ButtonClose();
    f.daily->ButtonGetDailyGift();
    f.daily->ButtonDoubleGetDailyGift();
    EXPECT_EQ(f.Gold(), before + 1000) << "a closed panel pays nothing";
}

TEST(DailyLogin, OpensOverTheMenuOnceWhenDue) {
    // `fresh` leaves the day stamp unset, which counts as due. The other case stores today's date
    // as already claimed.
    struct Case {
        const char* name;
        bool fresh;
        bool due;
    } cases[] = {{"first launch", true, true}, {"claimed today", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Today on the trusted clock the fixture installs.
        Daily f([&](auto& prefs) {
            if (!c.fresh) prefs.SetString("GetDailyGiftDay", Calendar::FormatShortDate(Calendar::TrustedNow()));
        });
        f.hw.StepFrames(3);
        ASSERT_TRUE(f.daily);
        EXPECT_EQ(f.daily->gameObject().activeSelf(), c.due);
        // Closed, then the menu hides for a match and comes back: no second opening this run.
        f.daily->ButtonClose();
        f.p.menu->Hide(false);
        f.p.menu->Show(false);
        // As many frames as were enough for the first opening, so a second one would have shown by
        // now.
        f.hw.StepFrames(3);
        EXPECT_FALSE(f.daily->gameObject().activeSelf());
    }
}

TEST(DailyLogin, GiftsOpensTheDailyGiftWhileItWaitsThenThePopUp) {
    Daily f([](auto& prefs) { prefs.SetInt("Gold", 0); });
    f.hw.StepFrames(3);
    ASSERT_TRUE(f.daily->gameObject().activeSelf()) << "due on the first launch";
    f.daily->ButtonClose();
    GiftPackagePanel* gifts = Find<GiftPackagePanel>(*f.canvas, "GiftPackagePanel");
    ASSERT_TRUE(gifts);
    // Runs the button's handlers directly, so neither layout nor a pointer position plays a part.
    auto tapGifts = [&] {
        UIButton* button = GameObject::Find("ButtonGifts")->GetComponent<UIButton>();
        for (auto& fn : button->onClick) fn();
    };
    // Closed with its X: the gift still waits, and GIFTS brings back its claim.
    tapGifts();
    EXPECT_TRUE(f.daily->gameObject().activeSelf());
    EXPECT_TRUE(f.daily->canClaim());
    EXPECT_FALSE(gifts->gameObject().activeSelf());
    f.daily->ButtonGetDailyGift();
    EXPECT_EQ(f.Gold(), 300);
    // Claimed: one claim a day, so GIFTS now shows what the gifts pay.
    tapGifts();
    EXPECT_FALSE(f.daily->gameObject().activeSelf());
    EXPECT_TRUE(gifts->gameObject().activeSelf());
    // The claim is already taken and the panel hidden, so this call must leave the gold at 300.
    f.daily->ButtonGetDailyGift();
    EXPECT_EQ(f.Gold(), 300);
}

TEST(Gifts, TheOverviewTicksTheWeeksClaimedDays) {
    // A count of 7 is the telling one: with nothing due today the seventh gift was just taken and
    // the full week shows, but once the next is due a new week starts at 0. A negative count shows
    // no ticks.
    struct Case {
        int stored;
        bool dueToday;
        int claimed;
    } cases[] = {{0, true, 0}, {1, false, 1}, {3, true, 3}, {6, false, 6},
                 {7, false, 7}, {7, true, 0}, {8, false, 1}, {-4, true, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(GiftPackagePanel::ClaimedDays(c.stored, c.dueToday), c.claimed) << c.stored << " " << c.dueToday;

    // On the real panel: two earlier claims and today's make three ticks.
    Daily f([](auto& prefs) { prefs.SetInt("GetDailyGiftNum", 2); });
    // With no day stamp stored the gift opens by itself in these frames, which the claim below
    // depends on.
    f.hw.StepFrames(3);
    f.daily->ButtonGetDailyGift();
    GiftPackagePanel* gifts = Find<GiftPackagePanel>(*f.canvas, "GiftPackagePanel");
    ASSERT_TRUE(gifts);
    gifts->Show();
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(gifts->dayClaimed[i]->activeSelf(), i < 3) << "day " << i + 1;
}

TEST(Gifts, TheWheelButtonIsGreenOnlyWhileAFreeSpinIsReady) {
    Daily f;
    GiftPackagePanel* gifts = Find<GiftPackagePanel>(*f.canvas, "GiftPackagePanel");
    ASSERT_TRUE(gifts);
    gifts->Show();
    EXPECT_EQ(gifts->wheelButton->normalSprite, "button_green");
    EXPECT_EQ(gifts->wheelButtonLabel->text, "SPIN");
    // The button is read again after a new Show, here and below, so a change while the panel stays
    // open is not covered.
    gifts->Hide();
    f.wheel->Show(false);
    f.wheel->ButtonSpin();
    // The limit makes a wheel that does not stop fail the test instead of hanging it.
    ASSERT_TRUE(f.hw.StepUntil([&] { return !f.wheel->roller->IsRolling(); }, 1200));
    f.wheel->ButtonResultClose();
    f.wheel->Hide(false);
    gifts->Show();
    EXPECT_EQ(gifts->wheelButton->normalSprite, "button_gray") << "the wheel waits";
    EXPECT_EQ(gifts->wheelButtonLabel->text, "WAIT");
    gifts->Hide();
    f.clock->Advance(hours(6));
    gifts->Show();
    EXPECT_EQ(gifts->wheelButton->normalSprite, "button_green");
}

TEST(LuckyWheel, FreeSpinFirstThenEverySixHours) {
    Daily f;
    f.wheel->Show(false);
    EXPECT_TRUE(f.wheel->IsFreeSpinReady()) << "no spin taken yet";
    f.wheel->ButtonSpin();
    ASSERT_TRUE(f.wheel->roller->IsRolling());
    // The count stands at 1 before any spin, so the first one stores 2. It is kept as a string.
    EXPECT_EQ(f.hw.prefs().GetString("TotalSpinsCount"), "2");
    ASSERT_TRUE(f.hw.StepUntil([&] { return !f.wheel->roller->IsRolling(); }, 1200));
    // The wheel ticks past its segments as it turns, and is quiet once it stops.
    const int ticks = AudioEngine::recording()->CountPlayed("spin_tick");
    // Eight segments make at least eight ticks, one full turn's worth.
    EXPECT_GE(ticks, 8);
    f.hw.StepSeconds(1.0);
    EXPECT_EQ(AudioEngine::recording()->CountPlayed("spin_tick"), ticks);
    // The advances add up: 0, 359 and then 360 minutes after the spin. The free spin is ready at
    // six hours and not a minute before.
    struct Step {
        minutes advance;
        bool ready;
    } steps[] = {{minutes(0), false}, {minutes(359), false}, {minutes(1), true}};
    for (const Step& s : steps) {
        f.clock->Advance(s.advance);
        EXPECT_EQ(f.wheel->IsFreeSpinReady(), s.ready) << s.advance.count();
    }
    EXPECT_EQ(LuckyWheelPanel::FormatCountdown(hours(5) + minutes(7) + seconds(9)), "05:07:09");
}

TEST(LuckyWheel, ASpinDuringASpinAndASpinNotYetDueAreIgnored) {
    Daily f;
    f.wheel->Show(false);
    f.wheel->ButtonSpin();
    ASSERT_TRUE(f.wheel->roller->IsRolling());
    // The winner is already drawn when the wheel starts to turn, so it can be compared after the
    // taps below.
    const int drawn = f.wheel->roller->randIndex;
    const std::string stamp = f.hw.prefs().GetString("LastFreeSpinDate");
    f.hw.StepFrames(20);
    // Seven hours on, the wait is over, so only the turning wheel can be what refuses the second
    // spin.
    f.clock->Advance(hours(7));
    f.wheel->ButtonSpin();
    f.wheel->ButtonClose();
    EXPECT_EQ(f.wheel->roller->randIndex, drawn);
    EXPECT_EQ(f.hw.prefs().GetString("LastFreeSpinDate"), stamp);
    EXPECT_EQ(f.hw.prefs().GetString("TotalSpinsCount"), "2");
    EXPECT_TRUE(f.wheel->gameObject().activeSelf()) << "the panel stays until the wheel has stopped";

    ASSERT_TRUE(f.hw.StepUntil([&] { return !f.wheel->roller->IsRolling(); }, 1200));
    EXPECT_EQ(f.wheel->lastResult(), drawn);
    f.clock->Advance(-hours(7));  // back to just after the spin: not due
    f.wheel->ButtonSpin();
    EXPECT_FALSE(f.wheel->roller->IsRolling());
}

TEST(LuckyWheel, EachSegmentPaysWhatItShows) {
    struct Case {
        int segment;
        int gold;
        TreasureBoxType box;
    } cases[] = {
        {0, 2000, TypeNull}, {1, 0, TypePurple}, {2, 0, TypeOrange}, {3, 100, TypeNull},
        {4, 500, TypeNull},  {5, 50, TypeNull},   {6, 1000, TypeNull}, {7, 0, TypeGreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.segment);
        Daily f([](auto& prefs) {
            prefs.SetInt("Gold", 10);
            // The first slot is taken, so a won box has to land in the second. Gold segments
            // expect that slot to stay empty, because TypeNull equals the empty slot's 0.
            prefs.SetString("PlayerTreasures", "3,0,0,0");
        });
        f.wheel->PaySegment(c.segment);
        // Checked before OnSpinResult, so the gold is known to come from PaySegment.
        EXPECT_EQ(f.Gold(), 10 + c.gold);
        f.wheel->OnSpinResult(c.segment, false);
        EXPECT_EQ(World::Current()->GetService<DataManager>()->GetPlayerTreasures(), (std::array<int, 4>{3, int(c.box), 0, 0}));
        EXPECT_TRUE(f.wheel->resultObj->activeSelf());
        EXPECT_FALSE(f.wheel->resultLabel->text.empty());
    }
    // With every slot full a box comes as its price in gold rather than being lost.
    Daily full([](auto& prefs) {
        prefs.SetInt("Gold", 10);
        prefs.SetString("PlayerTreasures", "1,1,1,1");
    });
    // Segment 2 holds an orange box. With no slot free it pays 600 gold instead, so 10 becomes
    // 610.
    full.wheel->PaySegment(2);
    full.wheel->OnSpinResult(2, false);
    EXPECT_TRUE(full.wheel->lastPaidAsGold());
    EXPECT_EQ(full.Gold(), 10 + 600);
}

TEST(LuckyWheel, SpinPaysAtOnceInOneSaveAndTheWheelOnlyShowsIt) {
    Daily f([](auto& prefs) {
        prefs.SetInt("Gold", 10);
        prefs.SetString("PlayerTreasures", "0,0,0,0");
    });
    f.wheel->Show(false);
    f.hw.StepSeconds(0.2);  // past the start-up events and their first-launch save
    const int savesBefore = f.hw.prefs().saveCount;
    f.wheel->ButtonSpin();
    ASSERT_TRUE(f.wheel->roller->IsRolling());
    EXPECT_EQ(f.hw.prefs().saveCount, savesBefore + 1) << "the spin and its prize are one save";
    const int won = f.wheel->roller->randIndex;
    // The draw is random, so the expected prize is looked up by its index.
    const WheelSegmentReward& reward = f.wheel->segmentRewards[size_t(won)];
    EXPECT_EQ(f.Gold(), 10 + reward.gold) << "paid when SPIN is pressed";
    // All slots start empty, so a box goes into the first. A gold segment compares 0 with 0.
    EXPECT_EQ(DataManager::GetPlayerTreasures()[0], int(reward.box));
    EXPECT_EQ(f.hw.prefs().GetString("TotalSpinsCount"), "2");
    // A copy, not a reference, so it still holds the profile as it was at SPIN when compared after
    // the stop.
    const auto stored = f.hw.prefs().values();
    ASSERT_TRUE(f.hw.StepUntil([&] { return !f.wheel->roller->IsRolling(); }, 1200));
    EXPECT_EQ(f.wheel->lastResult(), won);
    EXPECT_TRUE(f.wheel->resultObj->activeSelf());
    EXPECT_EQ(f.hw.prefs().values(), stored) << "the wheel's stop stores nothing";
    EXPECT_EQ(f.hw.prefs().saveCount, savesBefore + 1);
}

// A quit at any moment of a spin: once SPIN's save is in place the spin is counted and its prize
// paid; before that, nothing of the spin is stored.
TEST(LuckyWheel, AQuitDuringTheSpinLeavesTheProfileBeforeOrAfterWithThePrize) {
    namespace fs = std::filesystem;
    using Stage = platform::FilePreferenceStore::SaveStage;
    // Replaced quits once the new file has taken the old one's place, so the spin must be there:
    // 10 + 700 = 710. Written quits before that, so the old file must still load: 10 gold and a
    // spin count of 1.
    for (Stage stage : {Stage::Replaced, Stage::Written}) {
        const bool done = stage == Stage::Replaced;
        SCOPED_TRACE(done ? "after the save" : "during the save");
        // The process id and the suffix keep parallel runs and the two stages out of each other's
        // folders.
        const fs::path dir =
            fs::temp_directory_path() / ("td-spin-quit-" + std::to_string(::getpid()) + (done ? "-a" : "-b"));
        fs::remove_all(dir);
        // Every segment pays gold here, so the prize shows in one number.
        EXPECT_EXIT(
            {
                Daily f([&](auto&) {
                    // All of this block runs in the death test's child process, so the parent sees
                    // nothing but the files it leaves.
                    auto store = std::make_unique<platform::FilePreferenceStore>(dir);
                    store->SetInt("Gold", 10);
                    platform::Services::Current().preferences = std::move(store);
                });
                for (WheelSegmentReward& r : f.wheel->segmentRewards) {
                    r.gold = 700;
                    r.box = TypeNull;
                }
                f.wheel->Show(false);
                f.hw.StepFrame();
                platform::FilePreferenceStore::testHook = [stage](Stage at) {
                    // _exit skips destructors, so nothing can be saved on the way out. Code 7
                    // means the stage was reached and 8 that ButtonSpin returned without it. The
                    // hook is set after the start-up frame, so saves made until then do not
                    // trigger it.
                    if (at == stage) ::_exit(7);
                };
                f.wheel->ButtonSpin();
                ::_exit(8);
            },
            ::testing::ExitedWithCode(7), "");
        platform::FilePreferenceStore after(dir);
        EXPECT_EQ(after.GetInt("Gold", -1), done ? 710 : 10);
        EXPECT_EQ(after.GetString("TotalSpinsCount"), done ? "2" : "1");
        fs::remove_all(dir);
    }
}

TEST(LuckyWheel, TheWonSegmentStopsUnderThePointer) {
    Daily f;
    f.wheel->Show(false);
    f.hw.StepFrame();  // the wheel's first frame, as before any tap
    for (int spin = 0; spin < 4; ++spin) {
        // Six hours make the next free spin due. Without this, the second round would be refused.
        f.clock->Advance(hours(6));
        f.wheel->ButtonSpin();
        ASSERT_TRUE(f.hw.StepUntil([&] { return !f.wheel->roller->IsRolling(); }, 1200));
        const int won = f.wheel->lastResult();
        Transform* seg = f.wheel->roller->transform().Find("Segment" + std::to_string(won));
        ASSERT_TRUE(seg);
        // The won segment's up direction has to match straight up, within a small tolerance.
        EXPECT_LT(Vec3::Angle(seg->up(), Vector3(0.f, 1.f, 0.f)), 3.f) << "segment " << won;
        f.wheel->ButtonResultClose();
    }
}

}  // namespace
}  // namespace td
