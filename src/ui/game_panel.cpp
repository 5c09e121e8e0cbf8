/*
 * Drives the match HUD: the countdown that leads into the run, the steering hint of the first
 * matches, the count of cars left and the kill feed. Show starts LoadingGame as a coroutine, which
 * hands over to the game manager when the count is done. The panel publishes itself as the current
 * kill feed while it lives. Hide empties the feed, so the next match starts without old lines.
 */
#include "ui/game_panel.h"

#include "engine/ui/ui_label.h"
#include "engine/ui/ui_tweener.h"
#include "match/game_manager.h"
#include "progress/data_manager.h"
#include "services/sound_manager.h"
#include "ui/ui_kill_record.h"

namespace td {

void GamePanel::Awake() { KillFeed::current = this; }

// The feed list starts empty with the panel; clearing it again on the first frame would drop a
// line shown before that frame.
void GamePanel::Start() {}

void GamePanel::OnDestroy() {
    // A newer feed may already have taken the place and must keep it.
    if (KillFeed::current == this) KillFeed::current = nullptr;
}

void GamePanel::Show(bool direct) {
    BasePanel::Show(direct);
    UpdateLeftAINum(Random::Range(1, 3));
    ShowFirstMatchHint();
    StartCoroutine(LoadingGame());
}

const char* GamePanel::SteerHintFor(InputDevice device) {
    switch (device) {
        case InputDevice::Keyboard: return "Steer with W A S D or the arrow keys";
        case InputDevice::Gamepad: return "Steer with the left stick";
        case InputDevice::Touch: return "Steer: touch the left half of the screen and drag";
        // The mouse shares the general text below, which names both dragging and the keys.
        case InputDevice::Mouse: break;
    }
    return "Steer: drag on the left half of the screen, or use W A S D";
}

void GamePanel::ShowFirstMatchHint() {
    const int shown = DataManager::MatchHintsShown();
    const bool hint = shown < DataManager::FirstMatchHintMatches;
    if (firstMatchHint) firstMatchHint->SetActive(hint);
    if (!hint) return;
    if (firstMatchHintSteerLabel) firstMatchHintSteerLabel->SetText(SteerHintFor(Input::lastDevice()));
    // Counted only when the hint is shown, so the stored number stops at the limit. With a limit
    // of 3, matches starting at 0, 1 and 2 show it, and at 3 it stays off.
    DataManager::SetMatchHintsShown(shown + 1);
}

void GamePanel::CountStep(const char* text, bool last) {
    if (loadingNumLabel) {
        loadingNumLabel->SetText(text);
        if (auto* pop = loadingNumLabel->GetComponent<TweenScale>()) {
            // Enabled and rewound on every step, as the tween has finished or is still running
            // from the step before.
            pop->SetEnabled(true);
            pop->ResetToBeginning();
        }
    }
    if (SoundManager* sound = SoundManager::Instance)
        sound->PlaySoundByType(last ? sound->countDownEndSound : sound->countDownSound, 1.f);
}

// The run starts 3 * 1.2 + 1.0 = 4.6 seconds after "3" appears, and the joystick stays hidden
// until then.
Routine GamePanel::LoadingGame() {
    if (loadingObj) loadingObj->SetActive(true);
    if (JoystickUI) JoystickUI->SetActive(false);
    CountStep("3", false);
    co_await WaitForSeconds(1.2f);
    // The count climbs as if opponents were joining.
    UpdateLeftAINum(Random::Range(3, 5));
    CountStep("2", false);
    co_await WaitForSeconds(1.2f);
    UpdateLeftAINum(Random::Range(5, 7));
    CountStep("1", false);
    co_await WaitForSeconds(1.2f);
    UpdateLeftAINum(Random::Range(7, 9));
    CountStep("GO", true);
    co_await WaitForSeconds(1.0f);
    if (loadingObj) loadingObj->SetActive(false);
    if (GameManager::Instance) GameManager::Instance->StartNewGameRun();
    if (JoystickUI) JoystickUI->SetActive(true);
    // Replaces the made-up count with the real one: living opponents plus the player, so 7
    // opponents show as 8.
    UpdateLeftAINum((OpponentRoster::current ? OpponentRoster::current->AliveCount() : 0) + 1);
}

void GamePanel::StopCountdown() {
    // Ends LoadingGame at its current wait, so StartNewGameRun is not reached and the joystick
    // stays hidden. Any other coroutine of this panel stops too.
    StopAllCoroutines();
    if (loadingObj) loadingObj->SetActive(false);
}

void GamePanel::UpdateLeftAINum(int num) {
    if (!leftAINumLabel) return;
    leftAINumLabel->gameObject().SetActive(true);
    leftAINumLabel->SetText(std::to_string(num));
}

void GamePanel::Hide(bool direct) {
    BasePanel::Hide(direct);
    if (JoystickUI) JoystickUI->SetActive(false);
    currentKillRecords.clear();
    if (topTipAnchor) {
        // The loop walks its own copy of the child list, so destroying lines cannot disturb it.
        std::vector<Transform*> lines = topTipAnchor->children();
        for (Transform* line : lines) Destroy(line->gameObject());
    }
}

void GamePanel::ShowkillRewardTip(const std::string& killerName, const std::string& killedName) {
    if (!killRecordPrefab || !topTipAnchor) return;
    GameObject* go = Instantiate(*killRecordPrefab, Vector3(0.f, 55.f, 0.f), kQuatIdentity, topTipAnchor);
    if (!go) return;
    go->transform().SetLocalScale(Vector3(1.f));
    go->transform().SetLocalPosition(Vector3(0.f, 55.f, 0.f));
    UIKillRecord* line = go->GetComponent<UIKillRecord>();
    if (!line) return;
    line->ShowRecordMsg(killerName, killedName, true);
    // Older lines move down before the new one joins the list, which leaves the new one at the
    // top. Lines already gone are skipped, and their entries stay until Hide clears the list.
    for (const Ref<UIKillRecord>& older : currentKillRecords)
        if (older) older->MoveDown();
    currentKillRecords.push_back(line);
}

}  // namespace td
