/*
 * Drives the in-match HUD from its callers' requests and from the death signal. The kill feed is a
 * pool: a line leaves the spare list when a credited death needs it and returns when parked, and
 * before the fight the spares are shown transparent with the match's names. The first-match hint
 * rests on two flags, wanted and paused, plus a coroutine that clears the first. Show prepares
 * both, OnMatchRunning ends the rehearsal and starts the hint's clock, and Hide ends both and
 * parks the lines still showing.
 */
#include "ui/game_panel.h"

#include <algorithm>

#include "engine/ui/ui_label.h"
#include "engine/ui/ui_tweener.h"
#include "progress/data_manager.h"
#include "state/match_state.h"
#include "services/sound_manager.h"
#include "ui/ui_kill_record.h"
#include "vehicles/car_controller.h"
#include "vehicles/car_health.h"

namespace td {

void GamePanel::Wire() { sound_.Take(*this); }

void GamePanel::Awake() {
    // Each death: a feed line when someone gets the credit, and the cars still in the match.
    deaths_ = CarHealth::died.Connect([this](const CarDeath& death) {
        if (death.killer) {
            const auto [killer, killed] = CarHealth::KillFeedNames(death);
            ShowKillLine(killer, killed);
        }
        UpdateLeftAINum(CarHealth::CarsLeft(*this));
        // Wrecked, the player has no use for how to drive.
        if (!death.car.isAI) EndFirstMatchHint();
    });
}

// The feed list starts empty with the panel; clearing it again on the first frame would drop a
// line shown before that frame.
void GamePanel::Start() {}

void GamePanel::OnDestroy() {
    // The connected lambda holds this panel's pointer, so it must not outlive the panel.
    CarHealth::died.Disconnect(deaths_);
}

void GamePanel::Show(bool direct) {
    BasePanel::Show(direct);
    if (suddenDeathBanner) suddenDeathBanner->SetActive(false);
    ShowCarsLeft();
    ShowFirstMatchHint();
    KeepSpareKillLines();
    if (loadingObj) loadingObj->SetActive(true);
    if (JoystickUI) JoystickUI->SetActive(false);
}

const char* GamePanel::SteerHintFor(InputDevice device) {
    switch (device) {
        case InputDevice::Keyboard: return "Steer with W A S D or the arrow keys";
        case InputDevice::Gamepad: return "Steer with the left stick";
        case InputDevice::Touch: return "Steer: touch the left half of the screen and drag";
        case InputDevice::Mouse: break;
    }
    return "Steer: drag on the left half of the screen, or use W A S D";
}

void GamePanel::ShowFirstMatchHint() {
    // A timer left from an earlier match would end the new hint too soon, so it is stopped before
    // the hint is decided again.
    if (hintTimer_) StopCoroutine(hintTimer_);
    hintTimer_ = 0;
    paused_ = false;
    hintWanted_ = DataManager::MatchHintsShown() < DataManager::FirstMatchHintMatches;
    if (hintWanted_ && firstMatchHintSteerLabel) firstMatchHintSteerLabel->SetText(SteerHintFor(Input::lastDevice()));
    RefreshFirstMatchHint();
}

// Wanted and paused stay separate so that closing the pause panel brings the hint back only if it
// had not ended meanwhile.
void GamePanel::RefreshFirstMatchHint() {
    if (firstMatchHint) firstMatchHint->SetActive(hintWanted_ && !paused_);
}

void GamePanel::EndFirstMatchHint() {
    if (hintTimer_) StopCoroutine(hintTimer_);
    hintTimer_ = 0;
    hintWanted_ = false;
    RefreshFirstMatchHint();
}

Routine GamePanel::EndFirstMatchHintLater() {
    co_await WaitForSeconds(kFirstMatchHintFightSeconds);
    // Cleared first because this coroutine is the one the handle names: EndFirstMatchHint would
    // otherwise try to stop the routine it is being called from.
    hintTimer_ = 0;
    EndFirstMatchHint();
}

void GamePanel::SetPaused(bool paused) {
    paused_ = paused;
    RefreshFirstMatchHint();
}

void GamePanel::CountStep(const char* text, bool last) {
    if (loadingNumLabel) {
        loadingNumLabel->SetText(text);
        if (auto* pop = loadingNumLabel->GetComponent<TweenScale>()) {
            pop->SetEnabled(true);
            pop->ResetToBeginning();
        }
    }
    sound_->Play(last ? &SoundManager::countDownEndSound : &SoundManager::countDownSound);
}

void GamePanel::ShowCountdown(int step) {
    if (step < 0) {
        if (loadingObj) loadingObj->SetActive(false);
        return;
    }
    if (loadingObj) loadingObj->SetActive(true);
    if (JoystickUI) JoystickUI->SetActive(false);
    static const char* const kTexts[] = {"GO", "1", "2", "3"};
    // The step is the index into the texts, so 0 reads "GO" and also picks the end sound. Steps
    // above 3 are held at "3" instead of reading past the table.
    CountStep(kTexts[std::min(step, 3)], step == 0);
}

void GamePanel::ShowCarsLeft() { UpdateLeftAINum(CarHealth::CarsLeft(*this)); }

void GamePanel::ShowSuddenDeath() {
    if (suddenDeathBanner) {
        suddenDeathBanner->SetActive(true);
        if (auto* pop = suddenDeathBanner->GetComponent<TweenScale>()) {
            pop->SetEnabled(true);
            pop->ResetToBeginning();
        }
    }
    sound_->Play(&SoundManager::suddenDeathSound);
    StartCoroutine(HideSuddenDeathLater());
}

Routine GamePanel::HideSuddenDeathLater() {
    co_await WaitForSeconds(kSuddenDeathBannerSeconds);
    if (suddenDeathBanner) suddenDeathBanner->SetActive(false);
}

void GamePanel::OnMatchRunning() {
    EndKillLineRehearsal();
    if (JoystickUI) JoystickUI->SetActive(true);
    ShowCarsLeft();
    // The handle check keeps a repeated call from starting a second clock.
    if (hintWanted_ && !hintTimer_) hintTimer_ = StartCoroutine(EndFirstMatchHintLater());
}

void GamePanel::UpdateLeftAINum(int num) {
    if (!leftAINumLabel) return;
    leftAINumLabel->gameObject().SetActive(true);
    leftAINumLabel->SetText(std::to_string(num));
}

void GamePanel::Hide(bool direct) {
    BasePanel::Hide(direct);
    EndFirstMatchHint();
    EndKillLineRehearsal();
    if (suddenDeathBanner) suddenDeathBanner->SetActive(false);
    if (JoystickUI) JoystickUI->SetActive(false);
    // Walks a copy, because ParkKillLine erases from currentKillRecords and would invalidate a
    // loop over it.
    const std::vector<Ref<UIKillRecord>> showing = currentKillRecords;
    for (const Ref<UIKillRecord>& line : showing)
        if (line) ParkKillLine(*line);
    currentKillRecords.clear();
}

void GamePanel::KeepSpareKillLines() {
    if (!killRecordPrefab || !topTipAnchor) return;
    // Room for 18 entries in each list lets lines move between them during the fight without a
    // reallocation, as long as the pool stays within that.
    currentKillRecords.reserve(2 * kKillLinesKept);
    spareKillRecords.reserve(2 * kKillLinesKept);
    // Refs to destroyed lines would count as spares below and leave the pool short.
    std::erase_if(spareKillRecords, [](const Ref<UIKillRecord>& r) { return !r; });
    // Tops the pool up to nine, counting lines on show: with five spare and two showing, two are
    // made.
    while (spareKillRecords.size() + currentKillRecords.size() < kKillLinesKept) {
        GameObject* go = Instantiate(*killRecordPrefab, Vector3(0.f, 55.f, 0.f), kQuatIdentity, topTipAnchor);
        if (!go) return;
        UIKillRecord* line = go->GetComponent<UIKillRecord>();
        if (!line) {
            Destroy(*go);
            return;
        }
        // Room for long names, so the first time a line shows it copies them in place.
        for (UILabel* label : {line->killerLabel, line->killedLabel})
            if (label) label->text.reserve(64);
        spareKillRecords.emplace_back(line);
    }
    // Every spare line rehearses, in each match: its names may be new.
    rehearsingKillRecords.reserve(kKillLinesKept);
    for (const Ref<UIKillRecord>& r : spareKillRecords) {
        UIKillRecord* line = r.get();
        if (!line || line->isShowing) continue;
        bool listed = false;
        // A line already rehearsing is still in the spare list, so a second Show would list it
        // twice without this search.
        for (const Ref<UIKillRecord>& q : rehearsingKillRecords) listed = listed || q.get() == line;
        if (listed || rehearsingKillRecords.size() >= kKillLinesKept) continue;
        // Zero alpha with the object active: the line goes through the UI unseen.
        // EndKillLineRehearsal restores the alpha.
        if (UIWidget* w = line->GetComponent<UIWidget>()) w->color.a = 0.f;
        line->gameObject().SetActive(true);
        rehearsingKillRecords.emplace_back(line);
    }
    // Frame 0 is filled in here, which is why the coroutine counts from 1.
    ShowRehearsalTexts(0);
    if (!rehearsal_ && !rehearsingKillRecords.empty()) rehearsal_ = StartCoroutine(RehearseKillLines());
}

// Frame by frame, each label shows the next name of the match (so each meets every name: its
// glyphs at the size the label shrinks it to, and room for it in the label and its laid-out
// lines), and once a round its share of the printable characters.
void GamePanel::ShowRehearsalTexts(size_t frame) {
    const MatchState* match = Find<MatchState>(*this);
    size_t names = 0;
    if (match)
        for (const GameCarData& car : match->carsInGame) names += !car.gameCarName.empty();
    // Four names give rounds 0 to 4, the last for the characters. Without a match or any names the
    // round is 0 and equals names, so the character branch is taken and neither the modulo by
    // names nor the match pointer is reached.
    const size_t round = frame % (names + 1);
    size_t slot = 0;
    for (const Ref<UIKillRecord>& line : rehearsingKillRecords) {
        if (!line) continue;
        for (UILabel* label : {line->killerLabel, line->killedLabel}) {
            // Counted before the null check, so a missing label does not shift the shares of the
            // others.
            const size_t s = slot++;
            if (!label) continue;
            if (round == names) {
                // This label's share of the printable characters.
                const size_t shares = 2 * kKillLinesKept, chars = '~' - ' ' + 1;
                label->text.clear();
                // 95 characters over 18 labels: slot 0 gets offsets 0 to 4, slot 17 gets 89 to 94.
                // Each share ends where the next begins, so rounding leaves no gap.
                for (size_t c = ' ' + s * chars / shares; c < ' ' + (s + 1) * chars / shares; ++c)
                    label->text.push_back(char(c));
                continue;
            }
            // Slot 5 in round 2 with four names wants index 3, the fourth car that has a name.
            // Cars without one are skipped and not counted.
            size_t want = (s + round) % names;
            for (const GameCarData& car : match->carsInGame) {
                if (car.gameCarName.empty()) continue;
                if (want-- == 0) {
                    label->SetText(car.gameCarName);
                    break;
                }
            }
        }
    }
}

Routine GamePanel::RehearseKillLines() {
    for (size_t frame = 1; !rehearsingKillRecords.empty(); ++frame) {
        co_await NextFrame{};
        ShowRehearsalTexts(frame);
    }
    rehearsal_ = 0;
}

// Also runs for each feed line and on Hide; with nothing rehearsing it changes nothing. Lines are
// parked here but need no return to the spares, since they never left that list.
void GamePanel::EndKillLineRehearsal() {
    if (rehearsal_) StopCoroutine(rehearsal_);
    rehearsal_ = 0;
    for (const Ref<UIKillRecord>& line : rehearsingKillRecords) {
        if (!line) continue;
        if (UIWidget* w = line->GetComponent<UIWidget>()) w->color.a = 1.f;
        if (!line->isShowing) line->Park();
    }
    rehearsingKillRecords.clear();
}

void GamePanel::ParkKillLine(UIKillRecord& line) {
    std::erase_if(currentKillRecords, [&line](const Ref<UIKillRecord>& r) { return r.get() == &line; });
    line.Park();
    // A line listed twice among the spares could be handed to two deaths at once, the second
    // overwriting the first.
    for (const Ref<UIKillRecord>& r : spareKillRecords)
        if (r.get() == &line) return;
    spareKillRecords.emplace_back(&line);
}

void GamePanel::ShowKillLine(const std::string& killerName, const std::string& killedName) {
    if (!killRecordPrefab || !topTipAnchor) return;
    // Must come before a spare is taken: it restores the alpha, without which the line would stay
    // invisible, and stops the routine that would write rehearsal names over the real ones.
    EndKillLineRehearsal();
    UIKillRecord* line = nullptr;
    // Pops past refs whose line is gone; if none is left, a new line is made below and joins the
    // spares when it is parked.
    while (!line && !spareKillRecords.empty()) {
        line = spareKillRecords.back().get();
        spareKillRecords.pop_back();
    }
    if (!line) {
        GameObject* go = Instantiate(*killRecordPrefab, Vector3(0.f, 55.f, 0.f), kQuatIdentity, topTipAnchor);
        line = go ? go->GetComponent<UIKillRecord>() : nullptr;
        if (!line) return;
    }
    // A reused line may have been moved down in its last showing, so it is put back where new ones
    // are made.
    line->transform().SetLocalScale(Vector3(1.f));
    line->transform().SetLocalPosition(Vector3(0.f, 55.f, 0.f));
    line->ShowRecordMsg(killerName, killedName, true);
    // The older lines make way before the new one joins the list, so it is not moved with them.
    for (const Ref<UIKillRecord>& older : currentKillRecords)
        if (older) older->MoveDown();
    currentKillRecords.push_back(line);
}

}  // namespace td
