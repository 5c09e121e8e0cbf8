// The gift view: buying into the first free slot, the two refusals, selecting and opening, and
// the reveal that credits chips and empties the slot before its first card.
#include <gtest/gtest.h>

#include <numeric>

#include "engine/audio/audio_engine.h"
#include "engine/core/animator.h"
#include "engine/ui/ui.h"
#include "match/game_manager.h"
#include "progress/catalogue.h"
#include "progress/data_manager.h"
#include "scene/gift_scene.h"
#include "scene/services_scene.h"
#include "services/sound_manager.h"
#include "support/fake_outside_services.h"
#include "support/headless_world.h"
#include "ui/menu_gift_view.h"
#include "ui/menu_panel.h"
#include "ui/ui_treasure_reward.h"

namespace td {
namespace {

using testing::HeadlessWorld;
using testing::OutsideFakes;

// Builds a world holding the services, a GameManager, a bare menu with its toast, and one gift
// view, then offers short readers over the store, the recorded sounds and the logged calls. Tests
// press the view's buttons directly and check what these readers return.
struct GiftFixture {
    HeadlessWorld hw;
    OutsideFakes fakes;
    // Members are initialised in declaration order, so the recording backend is in place before
    // the constructor body builds the scene and its sounds.
    RecordingAudioBackend& audio = AudioEngine::UseRecording();
    MenuPanel* menu = nullptr;
    MenuGiftView* gift = nullptr;
    UILabel* toast = nullptr;

    // Gold and slots go into the preferences before the scene is built, so the components wake up
    // with them. `slots` is four comma-separated box types, 0 for an empty slot: "3,0,0,1" has
    // boxes in the first and last slots.
    GiftFixture(int gold, const std::string& slots) {
        hw.prefs().SetInt("Gold", gold);
        hw.prefs().SetString("PlayerTreasures", slots);
        hw.BuildScene([&](World& w) {
            BuildServices(w);
            w.CreateGameObject("GameManager").AddComponent<GameManager>();
            GameObject& ui = w.CreateGameObject("UI");
            ui.AddComponent<UIRoot>();
            GameObject& menuGo = GameObject::Create("Menu", &ui.transform());
            menu = &menuGo.AddComponent<MenuPanel>();
            GameObject& toastGo = GameObject::Create("Toast", &menuGo.transform());
            toast = &toastGo.AddComponent<UILabel>();
            menu->toastObj = &toastGo;
            menu->toastLabel = toast;
            // The toast starts hidden, so Toast() returns an empty string until the menu shows a
            // message.
            toastGo.SetActive(false);
            GameObject& view = GameObject::Create("View", &menuGo.transform());
            GameObject& overlay = GameObject::Create("Overlay", &menuGo.transform());
            gift = &BuildGiftView(view.transform(), overlay.transform(), menu);
        });
        // One frame runs first, and what it played or sent is then cleared, so the counts in a
        // test cover just what the test itself causes.
        hw.StepFrame();
        audio.ClearPlayed();
        fakes.log->Clear();
    }
    // The fallback text tells a key that was never stored from one stored as an empty string.
    std::string Slots() { return hw.prefs().GetString("PlayerTreasures", "<absent>"); }
    // The label's text counts only while its object is active, so leftover text on a hidden toast
    // is not taken for a message.
    std::string Toast() { return toast->gameObject().activeSelf() ? toast->text : ""; }
    // Takes a pointer to a SoundManager field and looks up the clip's name at run time, so tests
    // don't repeat clip names as strings.
    int Played(AudioClipPtr SoundManager::*clip) { return audio.CountPlayed((World::Current()->GetService<SoundManager>()->*clip)->name()); }
    // Looks for the key right after an opening bracket and closed by a comma or bracket. A longer
    // key that merely starts with the same letters therefore does not match.
    bool Sent(const std::string& key) {
        for (const std::string& call : fakes.log->calls)
            if (call.find("(" + key + ",") != std::string::npos || call.find("(" + key + ")") != std::string::npos)
                return true;
        return false;
    }
    // Adds up the chips of every car in the catalogue, because a test can't know in advance which
    // cars a box will pay for.
    int Chips() {
        int total = 0;
        for (const char* id : Catalogue::CarAIPrefabID) total += World::Current()->GetService<DataManager>()->GetCarChip(id);
        return total;
    }
    int Cards() { return gift->rewardCardAnchor->childCount(); }
};

TEST(MenuGiftView, BuyingPaysAndFillsTheFirstEmptySlot) {
    // Slot index 1 is the first 0 in "3,0,0,1", so the green box (type 1) lands there and gives
    // "3,1,0,1". The price of 100 takes the gold to exactly zero, the lowest amount that still
    // buys.
    GiftFixture f(100, "3,0,0,1");
    f.gift->ButtonBuyGreenBox();
    EXPECT_EQ(f.Slots(), "3,1,0,1");
    EXPECT_EQ(DataManager::Gold(), 0);
    EXPECT_EQ(f.Played(&SoundManager::newBoxSound), 1);
    EXPECT_EQ(f.Played(&SoundManager::buttonWrongSound), 0);
    EXPECT_TRUE(f.Sent("BuyGreenBox"));
    EXPECT_EQ(f.Toast(), "Box bought: open it in the Gift view") << "bought in the shop, the box lands out of sight";
}

TEST(MenuGiftView, ABoughtBoxShowsInItsSlotAtOnce) {
    // 400 gold covers both purchases: 100 for the green box leaves 300, which is just enough for
    // the purple one.
    GiftFixture f(400, "0,0,0,0");
    MenuGiftView& g = *f.gift;
    // Draws the four slots as text. A slot reads 'B' only when its sprite and unlock anchor are on
    // and its lock anchor is off, so a half-updated slot shows as '.' and fails the comparison.
    auto shown = [&] {
        std::string out;
        for (int i = 0; i < 4; ++i)
            out += g.treasureSprites[i]->gameObject().activeSelf() && g.treasureUnlockAnchor[i]->activeSelf() &&
                           !g.treasureLockAnchor[i]->activeSelf()
                       ? 'B'
                       : '.';
        return out;
    };
    EXPECT_EQ(shown(), "....");
    g.ButtonBuyGreenBox();
    EXPECT_EQ(shown(), "B...");
    EXPECT_EQ(g.treasureSprites[0]->spriteName, "treasure_green");
    g.ButtonBuyPurpleBox();
    EXPECT_EQ(shown(), "BB..");
    EXPECT_EQ(g.treasureSprites[1]->spriteName, "treasure_purple");
    // The new box can be chosen straight away, without leaving the view.
    g.ButtonTreasureBox("Slot2");
    EXPECT_EQ(g.selectedSlot(), 1);
}

TEST(MenuGiftView, RefusedPurchasesTakeNothing) {
    // The first three cases are one gold short of the price. The last two have enough gold but no
    // empty slot. The third is both short and full, which fixes the order of the checks.
    struct Case {
        int gold;
        const char* slots;
        void (MenuGiftView::*buy)();
        const char* toast;
    } cases[] = {
        {99, "0,0,0,0", &MenuGiftView::ButtonBuyGreenBox, "Not enough gold"},
        {299, "0,0,0,0", &MenuGiftView::ButtonBuyPurpleBox, "Not enough gold"},
        {599, "1,2,3,1", &MenuGiftView::ButtonBuyOrangeBox, "Not enough gold"},  // gold is asked first
        {100, "1,2,3,1", &MenuGiftView::ButtonBuyGreenBox, "No free box slot: open a box first"},
        {5000, "3,3,3,3", &MenuGiftView::ButtonBuyOrangeBox, "No free box slot: open a box first"},
    };
    // Each case gets a fresh fixture, so the toast, gold and sound counts of one refusal can't
    // leak into the next.
    for (const Case& c : cases) {
        GiftFixture f(c.gold, c.slots);
        (f.gift->*c.buy)();
        EXPECT_EQ(f.Toast(), c.toast) << c.gold << " " << c.slots;
        EXPECT_EQ(DataManager::Gold(), c.gold);
        EXPECT_EQ(f.Slots(), c.slots);
        EXPECT_EQ(f.Played(&SoundManager::buttonWrongSound), 1);
        EXPECT_EQ(f.Played(&SoundManager::newBoxSound), 0);
        EXPECT_FALSE(f.Sent("BuyGreenBox") || f.Sent("BuyPurpleBox") || f.Sent("BuyOrangeBox"));
    }
}

TEST(MenuGiftView, SlotsShowTheirBoxesAndTheSelectionMovesToTheOpeningArea) {
    // The stored types map to sprites here: 1 is green, 2 is purple, 3 is orange, and 0 leaves the
    // slot locked.
    GiftFixture f(0, "1,0,3,2");
    MenuGiftView& g = *f.gift;
    const bool holds[4] = {true, false, true, true};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(g.treasureSprites[i]->gameObject().activeSelf(), holds[i]) << i;
        EXPECT_EQ(g.treasureUnlockAnchor[i]->activeSelf(), holds[i]) << i;
        EXPECT_EQ(g.treasureLockAnchor[i]->activeSelf(), !holds[i]) << i;
    }
    EXPECT_EQ(g.treasureSprites[2]->spriteName, "treasure_orange");
    EXPECT_EQ(g.treasureSprites[3]->spriteName, "treasure_purple");
    EXPECT_FALSE(g.selectTreasureSprite->gameObject().activeSelf());
    EXPECT_TRUE(g.openingLockAnchor->activeSelf());

    // Button names count from 1 and selectedSlot() from 0, so "Slot3" selects index 2. Its box
    // then leaves the slot and shows in the opening area.
    g.ButtonTreasureBox("Slot3");
    EXPECT_EQ(g.selectedSlot(), 2);
    EXPECT_TRUE(g.selectTreasureSprite->gameObject().activeSelf());
    EXPECT_EQ(g.selectTreasureSprite->spriteName, "treasure_orange");
    EXPECT_FALSE(g.treasureSprites[2]->gameObject().activeSelf());
    EXPECT_FALSE(g.treasureUnlockAnchor[2]->activeSelf());
    EXPECT_TRUE(g.treasureLockAnchor[2]->activeSelf());
    EXPECT_TRUE(g.openingUnlockAnchor->activeSelf());
    EXPECT_FALSE(g.openingLockAnchor->activeSelf());
    EXPECT_EQ(f.Played(&SoundManager::buttonWrongSound), 0);

    // Another slot takes over; the first gets its box back.
    g.ButtonTreasureBox("Slot1");
    EXPECT_EQ(g.selectedSlot(), 0);
    EXPECT_TRUE(g.treasureSprites[2]->gameObject().activeSelf());
    EXPECT_EQ(g.selectTreasureSprite->spriteName, "treasure_green");
}

// The chosen box is the view's own: another gift view in the same world has none to open.
TEST(MenuGiftView, TheChosenBoxBelongsToItsView) {
    GiftFixture f(0, "1,0,0,2");
    f.gift->ButtonTreasureBox("Slot4");
    // This second view is a bare component without the wiring BuildGiftView does. It should report
    // -1, meaning nothing chosen, although the first view has index 3 selected.
    MenuGiftView& other = f.hw.world().CreateGameObject("OtherGift").AddComponent<MenuGiftView>();
    f.hw.StepFrame();
    EXPECT_EQ(f.gift->selectedSlot(), 3);
    EXPECT_EQ(other.selectedSlot(), -1);
    f.audio.ClearPlayed();
    other.ButtonOpenTreasureBox();
    EXPECT_EQ(f.Played(&SoundManager::buttonWrongSound), 1);
    EXPECT_FALSE(other.isRevealing());
    // Four seconds is long enough for a reveal to empty its slot, so unchanged slots show that
    // none was started by either view.
    f.hw.StepSeconds(4.0);
    EXPECT_EQ(f.Slots(), "1,0,0,2");
}

TEST(MenuGiftView, WrongButtonsChangeNothing) {
    // `before` brings the view into the state under test and may be empty; `press` is the one
    // button that must be refused. `slotsAfter` differs from its default where `before` has
    // started a real reveal, which still runs to its end.
    struct Case {
        const char* name;
        std::function<void(MenuGiftView&)> before, press;
        const char* slotsAfter = "1,0,0,2";
    } cases[] = {
        {"empty slot", {}, [](MenuGiftView& g) { g.ButtonTreasureBox("Slot2"); }},
        {"selected slot", [](MenuGiftView& g) { g.ButtonTreasureBox("Slot1"); },
         [](MenuGiftView& g) { g.ButtonTreasureBox("Slot1"); }},
        {"open with nothing chosen", {}, [](MenuGiftView& g) { g.ButtonOpenTreasureBox(); }},
        {"slot number out of range", {}, [](MenuGiftView& g) { g.ButtonTreasureBox("Slot9"); }},
        {"open during a reveal",
         [](MenuGiftView& g) {
             // This reveal is legitimate and will empty the first slot, hence "0,0,0,2" as the
             // expected result. The press that follows must add nothing to it.
             g.ButtonTreasureBox("Slot1");
             g.ButtonOpenTreasureBox();
         },
         [](MenuGiftView& g) { g.ButtonOpenTreasureBox(); }, "0,0,0,2"},
        {"slot during a reveal",
         [](MenuGiftView& g) {
             g.ButtonTreasureBox("Slot1");
             g.ButtonOpenTreasureBox();
         },
         [](MenuGiftView& g) { g.ButtonTreasureBox("Slot4"); }, "0,0,0,2"},
    };
    for (const Case& c : cases) {
        GiftFixture f(0, "1,0,0,2");
        if (c.before) c.before(*f.gift);
        // Read after `before`, so the check compares the selection just ahead of the refused press
        // with the one just after it.
        const int selected = f.gift->selectedSlot();
        // Drops the reward sound that a reveal in `before` has played. A count of 0 below then
        // means the press itself started no reveal.
        f.audio.ClearPlayed();
        c.press(*f.gift);
        EXPECT_EQ(f.Played(&SoundManager::buttonWrongSound), 1) << c.name;
        EXPECT_EQ(f.Played(&SoundManager::gachaRewardSound), 0) << c.name;
        EXPECT_EQ(f.gift->selectedSlot(), selected) << c.name;
        // One box, one reveal: after it only that slot is emptied, and once.
        f.hw.StepSeconds(4.0);
        EXPECT_EQ(f.Slots(), c.slotsAfter) << c.name;
        // The single green box reveals at most two cards, so a higher count would mean a second
        // reveal had run. Cases without a reveal leave none.
        EXPECT_LE(f.Cards(), 2) << c.name;
    }
}

TEST(MenuGiftView, TheRevealCreditsChipsAndEmptiesTheSlotBeforeAnyCard) {
    GiftFixture f(0, "3,2,0,0");
    MenuGiftView& g = *f.gift;
    // A card left from an earlier reveal goes.
    Instantiate(*g.rewardCardTemplate, kVec3Zero, kQuatIdentity, g.rewardCardAnchor.get());
    // Confirms the leftover card is really there; otherwise the later check for zero cards would
    // prove nothing.
    ASSERT_EQ(f.Cards(), 1);

    // What the store held when the garage was told, and when each card was made.
    struct Seen {
        // The -1 defaults mark a snapshot that was never taken, so a garage callback that is not
        // called fails the check for 0 cards.
        int cards = -1, chips = -1;
        std::string slots;
    };
    Seen atRefresh;
    std::vector<Seen> atCard;
    g.updateCarUIItemSelect = [&] { atRefresh = {f.Cards(), f.Chips(), f.Slots()}; };
    // The original template is kept in its own pointer, which the lambda copies. Reading it
    // through the view would find the watching template once that is installed, and building a
    // card would recurse without end.
    const Prefab* realCard = g.rewardCardTemplate;
    Prefab watched{"WatchedCard", [&, realCard](GameObject& root) {
                       // The snapshot is taken before the real card is built, so it records the
                       // store as it stood when the view asked for the card.
                       atCard.push_back({f.Cards(), f.Chips(), f.Slots()});
                       realCard->build(root);
                   }};
    g.rewardCardTemplate = &watched;

    g.ButtonTreasureBox("Slot2");
    g.ButtonOpenTreasureBox();
    EXPECT_TRUE(g.rewardResultPanel->activeSelf());
    EXPECT_FALSE(g.closeResultButton->activeSelf());
    EXPECT_FALSE(g.selectTreasureSprite->gameObject().activeSelf());
    EXPECT_EQ(f.Played(&SoundManager::gachaRewardSound), 1);
    // The purple box is type 2 and its model is index 1: the models are ordered by type minus one,
    // and just one may be visible.
    for (int j = 0; j < 3; ++j) EXPECT_EQ(g.treasureBoxes[j]->activeSelf(), j == 1) << j;
    auto* animator = g.treasureBoxes[1]->GetComponent<Animator>();
    ASSERT_TRUE(animator);
    EXPECT_EQ(animator->currentState(), "bx_open");
    EXPECT_TRUE(animator->IsPlaying());
    // The leftover card is counted after a frame has run, not straight after the press.
    f.hw.StepFrame();
    EXPECT_EQ(f.Cards(), 0);

    // Nothing is paid during the opening.
    f.hw.StepSeconds(1.5);
    EXPECT_EQ(f.Chips(), 0);
    EXPECT_EQ(f.Slots(), "3,2,0,0");
    EXPECT_EQ(f.Played(&SoundManager::boxOpenSound), 1) << "heard as the lid flies off";
    EXPECT_EQ(f.Played(&SoundManager::cardRevealSound), 0);
    // Stops on the frame the first card appears, so the 0.3 s intervals below are measured from
    // that card. The cap of 30 frames is half a second at 60 frames per second.
    ASSERT_TRUE(f.hw.StepUntil([&] { return f.Cards() > 0; }, 30));

    // The garage heard of the chips before any card; the slot was stored empty before the first.
    EXPECT_EQ(atRefresh.cards, 0);
    // The purple box shows three cards, and the bound asks for at least nine chips between them.
    EXPECT_GE(atRefresh.chips, 3 * 3);
    // Exactly one card has been built at this point; the assertion also protects the index used
    // next.
    ASSERT_EQ(atCard.size(), 1u);
    EXPECT_EQ(atCard[0].slots, "3,0,0,0");
    // Equal totals show that the chips of all three cards were credited together, not one card at
    // a time.
    EXPECT_EQ(atCard[0].chips, atRefresh.chips);
    EXPECT_EQ(g.selectedSlot(), -1);
    EXPECT_TRUE(f.Sent("OpenPurpleBox"));
    EXPECT_EQ(f.Cards(), 1);

    // One card every 0.3 s, then the close button.
    f.hw.StepSeconds(0.3 * 2 + 0.05);
    EXPECT_EQ(f.Cards(), 3);
    EXPECT_FALSE(g.closeResultButton->activeSelf());
    f.hw.StepSeconds(0.3);
    EXPECT_TRUE(g.closeResultButton->activeSelf());
    EXPECT_FALSE(g.isRevealing());
    EXPECT_EQ(f.Played(&SoundManager::cardRevealSound), 3) << "one per card";

    int paid = 0;
    const std::vector<Vector3> at = TreasureCardPositions(3);
    for (int i = 0; i < 3; ++i) {
        Transform* card = g.rewardCardAnchor->GetChild(i);
        auto* reward = card->gameObject().GetComponent<UITreasureReward>();
        ASSERT_TRUE(reward);
        // The sprite name is "card_" followed by the car's id, so dropping five characters leaves
        // the id to look up.
        const std::string id = reward->treasureIcon->spriteName.substr(5);
        EXPECT_EQ(reward->treasureIcon->spriteName.substr(0, 5), "card_");
        // The label reads 'x' and then the count, so "x4" gives 4.
        const int count = std::stoi(reward->treasureLabel->text.substr(1));
        EXPECT_EQ(reward->treasureLabel->text[0], 'x');
        // The profile starts without chips, so the stored count must equal this card's alone. Two
        // cards for the same car would fail here, as the store would hold their sum.
        EXPECT_EQ(World::Current()->GetService<DataManager>()->GetCarChip(id), count) << id;
        EXPECT_EQ(reward->treasureCarLevel->text,
                  CarTypeDisplayName(World::Current()->GetService<Catalogue>()->GetCarData(id)->type));
        EXPECT_NEAR(glm::distance(card->localPosition(), at[i]), 0.f, 1e-4f);
        paid += count;
    }
    // Matching sums show that no car outside the three cards received chips.
    EXPECT_EQ(paid, f.Chips());
    EXPECT_EQ(paid, atRefresh.chips);

    g.HideRewardResult();
    EXPECT_FALSE(g.rewardResultPanel->activeSelf());
}

TEST(MenuGiftView, AfterARevealTheOpeningAreaIsEmptyAndTheOpenButtonRefuses) {
    GiftFixture f(0, "1,0,0,0");
    MenuGiftView& g = *f.gift;
    g.ButtonTreasureBox("Slot1");
    g.ButtonOpenTreasureBox();
    // The cap of 600 frames, ten seconds at 60 per second, keeps a reveal that never ends from
    // hanging the test.
    ASSERT_TRUE(f.hw.StepUntil([&] { return !g.isRevealing(); }, 600));
    g.HideRewardResult();
    EXPECT_FALSE(g.openingUnlockAnchor->activeSelf());
    EXPECT_TRUE(g.openingLockAnchor->activeSelf());
    EXPECT_FALSE(g.selectTreasureSprite->gameObject().activeSelf());
    EXPECT_FALSE(g.treasureSprites[0]->gameObject().activeSelf());
    f.audio.ClearPlayed();
    // The slot is empty and the selection is reset, so the button has nothing to open and answers
    // with the refusal sound.
    g.ButtonOpenTreasureBox();
    EXPECT_EQ(f.Played(&SoundManager::buttonWrongSound), 1);
    EXPECT_EQ(f.Played(&SoundManager::gachaRewardSound), 0);
}

// A full row spaces its cards 220 apart, while a row of two sits at -120 and 120. Five cards make
// a row of three and a centred row of two, 240 lower.
TEST(MenuGiftView, CardsSitInRowsOfThree) {
    struct Case {
        int cards;
        std::vector<Vector3> at;
    } cases[] = {
        {2, {{-120, 0, 0}, {120, 0, 0}}},
        {3, {{-220, 0, 0}, {0, 0, 0}, {220, 0, 0}}},
        {5, {{-220, 0, 0}, {0, 0, 0}, {220, 0, 0}, {-120, -240, 0}, {120, -240, 0}}},
    };
    for (const Case& c : cases) EXPECT_EQ(TreasureCardPositions(c.cards), c.at) << c.cards;
}

}  // namespace
}  // namespace td
