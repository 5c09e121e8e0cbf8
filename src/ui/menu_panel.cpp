/*
 * Slides a strip of views under one anchor and turns presses and swipes into moves. Three
 * coroutines hand over in a ring: WaitInput waits for a press, SelectDirection judges the drag,
 * MoveToPoint slides to points_[indexSelect] and starts WaitInput again. Each carries the cycle
 * number it was started with and stops once cycle_ differs, which is how GoToView and StartCycle
 * take over from a running one. waitInput is false from the moment a gesture or button is decided
 * until the strip has arrived, and a view asked for in that time waits in queuedView_.
 */
#include "ui/menu_panel.h"

#include <algorithm>
#include <utility>
#include <cmath>

#include "engine/input/input.h"
#include "engine/ui/ui_controls.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_sprite.h"
#include "engine/ui/ui_tweener.h"
#include "platform/services.h"
#include "ui/menu_battle_view.h"
#include "ui/menu_garage_view.h"
#include "ui/menu_gift_view.h"
#include "ui/menu_setting_view.h"
#include "ui/press_button.h"
#include "ui/quit_panel.h"

namespace td {

namespace {

// A missing area counts as not held, so it never blocks a swipe.
bool Pressing(const PressButton* area) { return area && area->isPressing; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Start-up and showing

void MenuPanel::Start() {
    // A swipe must cover a quarter of the screen: more than 480 on a screen 1920 wide.
    slideWidth_ = UIScreen::Size().x * 0.25f;
    InitUI();
}

void MenuPanel::InitUI() {
    points_.clear();
    if (characterAnchor) characterAnchor->SetLocalPosition(kVec3Zero);
    // The anchor moves opposite to the views. With a gap of 1500, view 4 stands at 3000 and its
    // point is -3000, which brings it to the centre; view 2 needs no shift.
    for (size_t i = 0; i < panelViews.size(); ++i) points_.push_back(Vector3((2.f - float(i)) * charGap, 0.f, 0.f));
    indexSelect = kBattle;
    if (characterAnchor && size_t(indexSelect) < points_.size()) characterAnchor->SetLocalPosition(points_[indexSelect]);
    latestIndexSelect_ = kBattle;
    if (battle) battle->Init();
    if (garage) garage->InitGarage();
    if (giftView) giftView->UpdateGiftPanel();
    ChangeUIState();
    StartCycle();
    RefreshProfileNotice();
}

void MenuPanel::RefreshProfileNotice() {
    const platform::PreferenceStore* prefs = platform::Services::Current().preferences.get();
    // No preference store counts as no problem: the text stays empty and the notice is switched
    // off.
    const std::string problem = prefs ? prefs->SavingProblem() : std::string();
    if (profileNoticeLabel) profileNoticeLabel->SetText(problem);
    if (profileNoticeObj) profileNoticeObj->SetActive(!problem.empty());
}

void MenuPanel::FitViews(Vector2 canvasSize) {
    constexpr float kDesignWidth = 1280.f, kDesignGap = 1500.f;
    // The gap grows with the canvas but never falls below the design's: a width of 1920 gives
    // 2250, a width of 1000 still 1500.
    charGap = kDesignGap * std::max(canvasSize.x, kDesignWidth) / kDesignWidth;
    slideWidth_ = UIScreen::Size().x * 0.25f;
    for (size_t i = 0; i < panelViews.size(); ++i) {
        GameObject* view = panelViews[i];
        if (!view) continue;
        if (UIWidget* w = view->GetComponent<UIWidget>()) w->SetDimensions(canvasSize.x, canvasSize.y);
        Vector3 at = view->transform().localPosition();
        at.x = (float(i) - 2.f) * charGap;
        view->transform().SetLocalPosition(at);
    }
    if (points_.size() != panelViews.size()) return;  // InitUI has not run yet; it reads charGap
    for (size_t i = 0; i < points_.size(); ++i) points_[i] = Vector3((2.f - float(i)) * charGap, 0.f, 0.f);
    // At rest the strip snaps to its view; a slide under way heads for the new point by itself.
    if (waitInput && characterAnchor && size_t(indexSelect) < points_.size())
        characterAnchor->SetLocalPosition(points_[size_t(indexSelect)]);
}

void MenuPanel::Show(bool direct) {
    RefreshProfileNotice();
    BasePanel::Show(direct);
    // Snaps to the current view, since a slide cut off by Hide is not resumed. Such a slide can
    // leave waitInput false; the new cycle then runs straight through to MoveToPoint, which finds
    // the strip in place and sets it true again.
    if (characterAnchor && size_t(indexSelect) < points_.size()) characterAnchor->SetLocalPosition(points_[indexSelect]);
    latestIndexSelect_ = indexSelect;
    ChangeUIState();
    StartCycle();
}

void MenuPanel::Hide(bool direct) {
    // Switching the panel off ends every routine of it. The toast sits above every panel, not
    // inside this one, so a message said on the menu goes with it.
    BasePanel::Hide(direct);
    HideMenuToast();
    // Show brings the notice back through RefreshProfileNotice if the problem remains.
    if (profileNoticeObj) profileNoticeObj->SetActive(false);
}

// Runs at start-up, on Show and when the strip arrives at another view, so the highlight changes
// on arrival and not at the press.
void MenuPanel::ChangeUIState() {
    for (size_t i = 0; i < panelButtonSprites.size(); ++i)
        if (panelButtonSprites[i]) panelButtonSprites[i]->gameObject().SetActive(int(i) == indexSelect);
    for (size_t i = 0; i < panelButtons.size(); ++i)
        if (panelButtons[i])
            panelButtons[i]->SetNormalSprite(int(i) == indexSelect ? panelButtonActiveSprite : panelButtonIdleSprite);
    if (battle) battle->Refresh(indexSelect == kBattle);
    if (giftView) giftView->UpdateGiftPanel();
    if (setting) setting->UpdateSettingPanel();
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
    // The new number stops a running WaitInput or SelectDirection at its next check, so an old
    // gesture cannot change indexSelect during this slide.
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
    // An index outside the five views does nothing.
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
    // The strip does not wrap round, and a strip with fewer views ends at its last one.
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
        // The press is noted in one frame and handed on in the next. If waitInput is already
        // false, control passes on without a press, so that MoveToPoint can settle the strip.
        if (input || !waitInput) {
            StartCoroutine(SelectDirection(cycle));
            co_return;
        }
        // A press that begins on the held area starts no gesture.
        if (!Pressing(pressArea) && Input::GetPointerDownRaw()) {
            const Vector2 p = Input::pointer().position;
            pressedAt_ = Vector3(p.x, p.y, 0.f);
            input = true;
        }
        co_await NextFrame();
    }
}

// Every way out leads to MoveToPoint. Unless a swipe changed indexSelect, the strip is simply put
// back on its own view.
Routine MenuPanel::SelectDirection(int cycle) {
    bool input = false;
    const int last = int(panelViews.size()) - 1;
    while (cycle == cycle_) {
        // An open reveal or name dialog ends the gesture, so a drag over it does not move the
        // strip behind.
        const GameObject* reveal = giftView ? giftView->rewardResultPanel.get() : nullptr;
        const bool rewardShowing = reveal && reveal->activeInHierarchy();
        const bool nameShowing = battle && battle->nameDialogOpen();
        if (input || !waitInput || rewardShowing || nameShowing) {
            StartCoroutine(MoveToPoint(cycle));
            co_return;
        }
        // A press released in an earlier frame (a quick click, a touchpad tap) was a click: the
        // pointer now only hovers, and hovering must never slide the strip.
        if (!Input::pointer().held && !Input::GetPointerUpRaw()) {
            waitInput = false;
            input = true;
            // Returns to the head of the loop within the same frame, where input ends the gesture.
            continue;
        }
        const float dx = Input::pointer().position.x - pressedAt_.x;
        // Dragging left brings the next view, as soon as the distance is passed and without
        // waiting for the release. With a width of 480, a press at 1000 dragged to 500 gives -500,
        // and index 2 becomes 3. At either end the index stays put.
        if (dx < -slideWidth_ && !Pressing(pressArea)) {
            indexSelect = std::min(indexSelect + 1, std::max(last, 0));
            waitInput = false;
            input = true;
        }
        if (dx > slideWidth_ && !Pressing(pressArea)) {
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
        if (!characterAnchor || size_t(indexSelect) >= points_.size()) {
            waitInput = true;
            co_return;
        }
        // Read anew each frame, so a slide follows the points when FitViews changes them.
        const Vector3 target = points_[size_t(indexSelect)];
        const Vector3 now = characterAnchor->localPosition();
        if (Vec3::Distance(now, target) > 3.f) {
            // The battle view's car comes on screen with its view, not only once the strip has
            // stopped (its sound still waits for the arrival).
            if (indexSelect == kBattle && battle) battle->ShowCar();
            // Each frame covers a share of what is left: at 60 frames a second about a sixth, so
            // 1500 shrinks to 1250. The steps keep getting smaller, hence the snap once within 3
            // units.
            const float t = Time::deltaTime * 10.f;
            characterAnchor->SetLocalPosition(Vec3::Lerp(now, target, t));
            for (int index : {latestIndexSelect_, indexSelect})
                if (size_t(index) < panelViews.size() && panelViews[size_t(index)]) {
                    Transform& view = panelViews[size_t(index)]->transform();
                    view.SetLocalScale(Vec3::Lerp(view.localScale(), Vector3(1.f), t));
                }
            co_await NextFrame();
            continue;
        }
        characterAnchor->SetLocalPosition(target);
        // A plain click or a short drag ends on the same view, and the views are not refreshed for
        // it.
        if (latestIndexSelect_ != indexSelect) {
            latestIndexSelect_ = indexSelect;
            ChangeUIState();
        }
        // Must be true before GoToView below, which would otherwise put the view straight back in
        // the queue.
        waitInput = true;
        if (queuedView_ >= 0) {
            const int next = std::exchange(queuedView_, -1);
            if (next != indexSelect) {
                // GoToView starts a cycle of its own, so this routine ends without starting
                // WaitInput. A queued view that is already showing falls through to it instead.
                GoToView(next);
                co_return;
            }
        }
        StartCoroutine(WaitInput(cycle));
        co_return;
    }
}

// ---------------------------------------------------------------------------------------------
// Toast

void MenuPanel::ShowMenuToast(const std::string& text) {
    // While one message is up, a new one is dropped, not queued.
    if (!toastObj || toastObj->activeSelf()) return;
    // Rewound before the toast is shown, so its animation plays from the beginning each time.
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

}  // namespace td
