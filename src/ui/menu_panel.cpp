#include "ui/menu_panel.h"

#include <algorithm>
#include <utility>
#include <cmath>

#include "engine/input/input.h"
#include "engine/ui/ui_controls.h"
#include "engine/ui/ui_font.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_sprite.h"
#include "engine/ui/ui_tweener.h"
#include "match/game_manager.h"
#include "platform/services.h"
#include "progress/data_manager.h"
#include "services/sdk_manager.h"
#include "services/sound_manager.h"
#include "ui/menu_gift_view.h"
#include "ui/press_button.h"
#include "ui/quit_panel.h"
#include "ui/ui_mode_car.h"

namespace td {

namespace {

bool Pressing(const PressButton* area) { return area && area->isPressing; }

// Length in bytes of a white-space character at `s[i]`, 0 when there is none.
size_t SpaceAt(const std::string& s, size_t i) {
    const auto u = [&](size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
    const unsigned c = u(i);
    if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
    if (c == 0xC2 && (u(i + 1) == 0xA0 || u(i + 1) == 0x85)) return 2;  // no-break space, next line
    if (c == 0xE1 && u(i + 1) == 0x9A && u(i + 2) == 0x80) return 3;    // ogham space
    if (c == 0xE2 && u(i + 1) == 0x80 && ((u(i + 2) >= 0x80 && u(i + 2) <= 0x8A) || u(i + 2) == 0xA8 ||
                                          u(i + 2) == 0xA9 || u(i + 2) == 0xAF))
        return 3;  // en/em spaces … hair space, line/paragraph separators, narrow no-break space
    if (c == 0xE2 && u(i + 1) == 0x81 && u(i + 2) == 0x9F) return 3;  // medium mathematical space
    if (c == 0xE3 && u(i + 1) == 0x80 && u(i + 2) == 0x80) return 3;  // ideographic space
    return 0;
}

}  // namespace

std::string TrimName(const std::string& text) {
    size_t b = 0;
    while (b < text.size()) {
        size_t n = SpaceAt(text, b);
        if (!n) break;
        b += n;
    }
    // From the back: find the end of the last non-space character by walking forwards.
    size_t end = b, i = b;
    while (i < text.size()) {
        size_t n = SpaceAt(text, i);
        if (n) {
            i += n;
            continue;
        }
        // One code point (a lead byte and its continuation bytes).
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
        end = i;
    }
    return text.substr(b, end - b);
}

// ---------------------------------------------------------------------------------------------
// Start-up and showing

void MenuPanel::Start() {
    slideWidth = UIScreen::Size().x * 0.25f;
    InitUI();
}

void MenuPanel::InitUI() {
    listItems.clear();
    points.clear();
    if (characterAnchor) characterAnchor->SetLocalPosition(kVec3Zero);
    for (size_t i = 0; i < panelViews.size(); ++i) {
        listItems.push_back(panelViews[i]);
        points.push_back(Vector3((2.f - float(i)) * charGap, 0.f, 0.f));
    }
    indexSelect = kBattle;
    if (characterAnchor && size_t(indexSelect) < points.size()) characterAnchor->SetLocalPosition(points[indexSelect]);
    latestIndexSelect = kBattle;
    if (playerNameLabel) playerNameLabel->SetText(DataManager::PlayerName());
    if (editNameInput) {
        // A name holds only what the labels can draw: anything else would show as empty boxes.
        editNameInput->acceptCharacter = [](uint32_t cp) { return UIFont::CanDraw(cp); };
        editNameInput->onRefused.push_back([this] {
            if (editNameMessageLabel) {
                editNameMessageLabel->SetText(kNameCharacterRefused);
                editNameMessageLabel->gameObject().SetActive(true);
            }
        });
    }
    InitBattle();
    InitGarage();
    if (giftView) giftView->UpdateGiftPanel();
    ChangeUIState();
    StartCycle();
    RefreshProfileNotice();
}

void MenuPanel::RefreshProfileNotice() {
    const platform::PreferenceStore* prefs = platform::Services::Current().preferences.get();
    const std::string problem = prefs ? prefs->SavingProblem() : std::string();
    if (profileNoticeLabel) profileNoticeLabel->SetText(problem);
    if (profileNoticeObj) profileNoticeObj->SetActive(!problem.empty());
}

void MenuPanel::FitViews(Vector2 canvasSize) {
    constexpr float kDesignWidth = 1280.f, kDesignGap = 1500.f;
    charGap = kDesignGap * std::max(canvasSize.x, kDesignWidth) / kDesignWidth;
    slideWidth = UIScreen::Size().x * 0.25f;
    for (size_t i = 0; i < panelViews.size(); ++i) {
        GameObject* view = panelViews[i];
        if (!view) continue;
        if (UIWidget* w = view->GetComponent<UIWidget>()) w->SetDimensions(canvasSize.x, canvasSize.y);
        Vector3 at = view->transform().localPosition();
        at.x = (float(i) - 2.f) * charGap;
        view->transform().SetLocalPosition(at);
    }
    if (points.size() != panelViews.size()) return;  // InitUI has not run yet; it reads charGap
    for (size_t i = 0; i < points.size(); ++i) points[i] = Vector3((2.f - float(i)) * charGap, 0.f, 0.f);
    // At rest the strip snaps to its view; a slide under way heads for the new point by itself.
    if (waitInput && characterAnchor && size_t(indexSelect) < points.size())
        characterAnchor->SetLocalPosition(points[size_t(indexSelect)]);
}

void MenuPanel::Show(bool direct) {
    RefreshProfileNotice();
    BasePanel::Show(direct);
    if (characterAnchor && size_t(indexSelect) < points.size()) characterAnchor->SetLocalPosition(points[indexSelect]);
    latestIndexSelect = indexSelect;
    ChangeUIState();
    StartCycle();
}

void MenuPanel::Hide(bool direct) {
    // Switching the panel off ends every routine of it. The toast sits above every panel, not
    // inside this one, so a message said on the menu goes with it.
    BasePanel::Hide(direct);
    HideMenuToast();
    if (profileNoticeObj) profileNoticeObj->SetActive(false);
}

void MenuPanel::ChangeUIState() {
    for (size_t i = 0; i < panelButtonSprites.size(); ++i)
        if (panelButtonSprites[i]) panelButtonSprites[i]->gameObject().SetActive(int(i) == indexSelect);
    for (size_t i = 0; i < panelButtons.size(); ++i)
        if (panelButtons[i])
            panelButtons[i]->SetNormalSprite(int(i) == indexSelect ? panelButtonActiveSprite : panelButtonIdleSprite);
    UpdateBattle();
    if (giftView) giftView->UpdateGiftPanel();
    UpdateSettingPanel();
}

// ---------------------------------------------------------------------------------------------
// Battle view

void MenuPanel::BattleLevel() {
    const int level = DataManager::PlayerLevel();
    const std::string title = DataManager::PlayerLevelNameFor(level);
    if (playerLevelSprite) playerLevelSprite->SetSprite(title);
    if (playerLevelLabel) playerLevelLabel->SetText(title);
    const float progress = float(DataManager::PlayerExp()) / float(DataManager::PlayerLevelExpFor(level));
    if (playerLevelProgress) playerLevelProgress->SetValue(progress);
    if (playerLevelProgressLabel)
        playerLevelProgressLabel->SetText(std::to_string(int(std::clamp(progress * 100.f, 0.f, 1e9f))) + "%");
}

void MenuPanel::InitBattle() { BattleLevel(); }

void MenuPanel::UpdateBattle() {
    BattleLevel();
    GameObject* car = battleModeCar ? battleModeCar->GetCurrentCar() : nullptr;
    if (indexSelect == kBattle) {
        if (car) car->SetActive(true);
        ++battleArrivals_;
        if (SoundManager* sound = SoundManager::Instance)
            sound->PlaySoundByType(sound->menuCarOutSound, kMenuCarOutVolume);
    } else if (car) {
        car->SetActive(false);
    }
}

// ---------------------------------------------------------------------------------------------
// Navigation and gestures

void MenuPanel::GoToView(int target) {
    // A second press while the strip slides (Q then E, two quick clicks) is kept for when it
    // arrives, not dropped; the latest press wins.
    if (!waitInput) {
        queuedView_ = target;
        return;
    }
    queuedView_ = -1;
    if (indexSelect == target) return;
    indexSelect = target;
    waitInput = false;
    ++cycle_;
    StartCoroutine(MoveToPoint(cycle_));
}

void MenuPanel::ButtonBack() {
    if (indexSelect != kBattle) {
        ButtonBattle();
        return;
    }
    if (quitPanel) quitPanel->Show(false);
}

namespace {
// The strip's view buttons, in strip order.
void PressViewButton(MenuPanel& menu, int index) {
    switch (index) {
        case 0: menu.ButtonShop(); break;
        case 1: menu.ButtonGarage(); break;
        case 2: menu.ButtonBattle(); break;
        case 3: menu.ButtonGift(); break;
        case 4: menu.ButtonSetting(); break;
        default: break;
    }
}
}  // namespace

void MenuPanel::ButtonPreviousView() {
    if (indexSelect > 0 && indexSelect <= 4) PressViewButton(*this, indexSelect - 1);
}

void MenuPanel::ButtonNextView() {
    if (indexSelect >= 0 && indexSelect < 4 && indexSelect + 1 < int(panelViews.size()))
        PressViewButton(*this, indexSelect + 1);
}

void MenuPanel::StartCycle() {
    ++cycle_;
    queuedView_ = -1;  // the menu shown again starts from no pending press
    StartCoroutine(WaitInput(cycle_));
}

Routine MenuPanel::WaitInput(int cycle) {
    bool input = false;
    while (cycle == cycle_) {
        if (input || !waitInput) {
            StartCoroutine(SelectDirection(cycle));
            co_return;
        }
        if (!Pressing(pressArea) && Input::GetPointerDownRaw()) {
            const Vector2 p = Input::pointer().position;
            getMousePos = Vector3(p.x, p.y, 0.f);
            input = true;
        }
        co_await NextFrame();
    }
}

Routine MenuPanel::SelectDirection(int cycle) {
    bool input = false;
    const int last = int(panelViews.size()) - 1;
    while (cycle == cycle_) {
        const bool rewardShowing = rewardResultPanel && rewardResultPanel->activeInHierarchy();
        const bool nameShowing = editNamePanel && editNamePanel->activeInHierarchy();
        if (input || !waitInput || rewardShowing || nameShowing) {
            StartCoroutine(MoveToPoint(cycle));
            co_return;
        }
        // A press released in an earlier frame (a quick click, a touchpad tap) was a click: the
        // pointer now only hovers, and hovering must never slide the strip.
        if (!Input::pointer().held && !Input::GetPointerUpRaw()) {
            waitInput = false;
            input = true;
            continue;
        }
        const float dx = Input::pointer().position.x - getMousePos.x;
        if (dx < -slideWidth && !Pressing(pressArea)) {
            indexSelect = std::min(indexSelect + 1, std::max(last, 0));
            waitInput = false;
            input = true;
        }
        if (dx > slideWidth && !Pressing(pressArea)) {
            indexSelect = std::max(indexSelect - 1, 0);
            waitInput = false;
            input = true;
        }
        if (Input::GetPointerUpRaw() && !Pressing(pressArea)) {
            waitInput = false;
            input = true;
        }
        co_await NextFrame();
    }
}

Routine MenuPanel::MoveToPoint(int cycle) {
    while (cycle == cycle_) {
        if (!characterAnchor || size_t(indexSelect) >= points.size()) {
            waitInput = true;
            co_return;
        }
        const Vector3 target = points[size_t(indexSelect)];
        const Vector3 now = characterAnchor->localPosition();
        if (Vec3::Distance(now, target) > 3.f) {
            // The battle view's car comes on screen with its view, not only once the strip has
            // stopped (its sound still waits for the arrival).
            if (indexSelect == kBattle)
                if (GameObject* car = battleModeCar ? battleModeCar->GetCurrentCar() : nullptr) car->SetActive(true);
            const float t = Time::deltaTime * 10.f;
            characterAnchor->SetLocalPosition(Vec3::Lerp(now, target, t));
            for (int index : {latestIndexSelect, indexSelect})
                if (size_t(index) < listItems.size() && listItems[size_t(index)]) {
                    Transform& view = listItems[size_t(index)]->transform();
                    view.SetLocalScale(Vec3::Lerp(view.localScale(), Vector3(1.f), t));
                }
            co_await NextFrame();
            continue;
        }
        characterAnchor->SetLocalPosition(target);
        if (latestIndexSelect != indexSelect) {
            latestIndexSelect = indexSelect;
            ChangeUIState();
        }
        waitInput = true;
        if (queuedView_ >= 0) {
            const int next = std::exchange(queuedView_, -1);
            if (next != indexSelect) {
                GoToView(next);
                co_return;
            }
        }
        StartCoroutine(WaitInput(cycle));
        co_return;
    }
}

// ---------------------------------------------------------------------------------------------
// Start, toast, name

void MenuPanel::ButtonStartGame() {
    Hide(false);
    if (GameManager::Instance) GameManager::Instance->StartNewGame();
    SDKManager::Instance().ReportGameEvent("GameStart");
}

void MenuPanel::ShowMenuToast(const std::string& text) {
    if (!toastObj || toastObj->activeSelf()) return;
    if (auto* tween = toastObj->GetComponent<UITweener>()) {
        tween->SetEnabled(true);
        tween->ResetToBeginning();
    }
    toastObj->SetActive(true);
    if (toastLabel) toastLabel->SetText(text);
}

void MenuPanel::HideMenuToast() {
    if (toastObj) toastObj->SetActive(false);
}

void MenuPanel::ShowEditNamePanel() {
    if (editNamePanel) editNamePanel->SetActive(true);
    if (editNameAnchor)
        if (auto* pop = editNameAnchor->GetComponent<TweenScale>()) {
            pop->SetEnabled(true);
            pop->ResetToBeginning();
        }
    if (editNameMessageLabel) editNameMessageLabel->gameObject().SetActive(false);
    if (editNameInput) {
        // The field opens on the name in use, all of it selected: typing replaces it, Backspace
        // clears it, Return keeps it. Cleared, its placeholder still shows it.
        editNameInput->SetValue(DataManager::PlayerName());
        editNameInput->SelectAll();
        editNameInput->defaultText = DataManager::PlayerName();
        // Typing goes straight into the field.
        editNameInput->SetSelected(true);
    }
}

void MenuPanel::ButtonEditNameCancel() {
    if (editNameInput) editNameInput->SetSelected(false);
    if (editNamePanel) editNamePanel->SetActive(false);
}

void MenuPanel::ButtonEditNameClose() {
    if (editNameInput && !TrimName(editNameInput->value()).empty()) {
        DataManager::SetPlayerName(editNameInput->value());
        if (playerNameLabel) playerNameLabel->SetText(DataManager::PlayerName());
    }
    if (editNameInput) editNameInput->SetSelected(false);
    if (editNamePanel) editNamePanel->SetActive(false);
}

}  // namespace td
