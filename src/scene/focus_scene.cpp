/*
 * Tells each panel's focus scope what Back does and, for most, which control is focused first.
 * WireFocusScopes walks the panels it is given, then looks up a few more in the world, and puts a
 * scope on each one and on some of the dialogs nested inside them. Buttons are mostly found by
 * object name, so the panels must already be built, and renaming a button silently drops its
 * wiring. Default focus is stored as a function, so the answer can depend on what is showing when
 * it is asked for.
 */
#include "scene/focus_scene.h"

#include <initializer_list>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_focus.h"
#include "scene/panels_scene.h"
#include "ui/daily_login_panel.h"
#include "ui/end_panel.h"
#include "ui/game_panel.h"
#include "ui/gift_package_panel.h"
#include "ui/lucky_wheel_panel.h"
#include "ui/menu_battle_view.h"
#include "ui/menu_gift_view.h"
#include "ui/menu_panel.h"
#include "ui/pause_panel.h"
#include "ui/quit_panel.h"
#include "ui/setting_panel.h"

namespace td {

namespace {

// Depth-first search that tests the root itself before its children. With duplicate names the
// first one met wins, and whether an object is active isn't considered.
GameObject* FindDeep(GameObject* root, std::string_view name) {
    if (!root) return nullptr;
    if (root->name() == name) return root;
    for (Transform* c : root->transform().children())
        if (GameObject* found = FindDeep(&c->gameObject(), name)) return found;
    return nullptr;
}

// Reuses a scope already on the object, so wiring twice doesn't add a second one. It returns null
// only for a null object, which is why callers passing a live panel dereference it directly while
// those passing an optional dialog test it first.
UIFocusScope* Scope(GameObject* go) {
    if (!go) return nullptr;
    if (auto* s = go->GetComponent<UIFocusScope>()) return s;
    return &go->AddComponent<UIFocusScope>();
}

// Back presses the first of these buttons that is showing.
void BackTo(UIFocusScope& scope, GameObject* root, std::initializer_list<std::string_view> names) {
    // Starting from empty keeps repeated wiring from piling up entries. The order of names is the
    // order of preference, and names not found are skipped.
    scope.backButtons.clear();
    for (std::string_view n : names)
        if (GameObject* b = FindDeep(root, n)) scope.backButtons.emplace_back(b);
}

// A null button is allowed: the stored function then simply returns null.
void StartOn(UIFocusScope& scope, GameObject* button) {
    Ref<GameObject> ref(button);
    scope.defaultFocus = [ref] { return ref.get(); };
}

}  // namespace

void WireFocusScopes(World& world, const PanelRefs& panels) {
    if (MenuPanel* menu = panels.menu) {
        UIFocusScope& s = *Scope(&menu->gameObject());
        // These callbacks hold a raw pointer to the menu, which shares its game object with the
        // scope that stores them.
        s.onBack = [menu] { menu->ButtonBack(); };
        s.onPrevious = [menu] { menu->ButtonPreviousView(); };
        s.onNext = [menu] { menu->ButtonNextView(); };
        Ref<GameObject> start(FindDeep(&menu->gameObject(), "StartButton"));
        // The page is checked on each call, so the start button is offered on the battle page and
        // nothing on the others.
        s.defaultFocus = [menu, start] { return menu->indexSelect == MenuPanel::kBattle ? start.get() : nullptr; };

        // The rename dialog gets a scope of its own, so its Back presses Cancel instead of running
        // the menu's handler.
        if (MenuBattleView* battle = menu->battle.get())
            if (UIFocusScope* name = Scope(battle->editNamePanel)) {
                BackTo(*name, battle->editNamePanel, {"Cancel"});
                StartOn(*name, battle->editNameInput ? &battle->editNameInput->gameObject() : nullptr);
            }
        if (MenuGiftView* gift = menu->giftView)
            if (UIFocusScope* reveal = Scope(gift->rewardResultPanel.get())) {
                // The close button is already at hand as a member, so no search by name is needed.
                reveal->backButtons.clear();
                if (gift->closeResultButton) reveal->backButtons.emplace_back(gift->closeResultButton);
            }
    }
    if (GamePanel* hud = panels.game) {
        UIFocusScope& s = *Scope(&hud->gameObject());
        // Copied out of the panel references because the callback runs long after this function
        // has returned.
        const Ref<PausePanel> pause = panels.pause;
        s.onBack = [pause] {
            if (pause) pause->Pause();
        };
    }
    if (PausePanel* pause = panels.pause) {
        UIFocusScope& s = *Scope(&pause->gameObject());
        // Back and the initial focus share one button, so either way out of the pause panel
        // resumes.
        BackTo(s, &pause->gameObject(), {"ButtonResume"});
        StartOn(s, FindDeep(&pause->gameObject(), "ButtonResume"));
        // While the leave question has its own scope, Back answers No there rather than pressing
        // the resume button behind it.
        if (UIFocusScope* ask = Scope(pause->leaveQuestion)) {
            BackTo(*ask, pause->leaveQuestion, {"ButtonLeaveNo"});
            StartOn(*ask, FindDeep(pause->leaveQuestion, "ButtonLeaveNo"));
        }
    }
    if (QuitPanel* quit = panels.quit) {
        UIFocusScope& s = *Scope(&quit->gameObject());
        BackTo(s, &quit->gameObject(), {"ButtonNo"});
        StartOn(s, FindDeep(&quit->gameObject(), "ButtonNo"));
    }
    if (EndPanel* end = panels.end) {
        UIFocusScope& s = *Scope(&end->gameObject());
        BackTo(s, &end->gameObject(), {"ResetButton"});
    }
    if (auto* daily = world.FindObjectOfType<DailyLoginPanel>(true)) {
        UIFocusScope& s = *Scope(&daily->gameObject());
        BackTo(s, &daily->gameObject(), {"ButtonClose"});
        StartOn(s, FindDeep(&daily->gameObject(), "ButtonGetDailyGift"));
    }
    if (auto* gifts = world.FindObjectOfType<GiftPackagePanel>(true)) {
        UIFocusScope& s = *Scope(&gifts->gameObject());
        BackTo(s, &gifts->gameObject(), {"ButtonClose"});
    }
    if (auto* wheel = world.FindObjectOfType<LuckyWheelPanel>(true)) {
        UIFocusScope& s = *Scope(&wheel->gameObject());
        // With the prize showing, Back collects it; otherwise it closes the wheel.
        BackTo(s, &wheel->gameObject(), {"ButtonCollect", "ButtonClose"});
        Ref<GameObject> collect(FindDeep(&wheel->gameObject(), "ButtonCollect"));
        Ref<GameObject> spin(wheel->spinButton ? &wheel->spinButton->gameObject() : nullptr);
        // Chosen at each call: the collect button while it is visible, otherwise the spin button,
        // or null if the wheel has none.
        s.defaultFocus = [collect, spin] {
            return collect && collect->activeInHierarchy() ? collect.get() : spin.get();
        };
    }
    if (auto* settings = world.FindObjectOfType<SettingPanel>(true)) {
        UIFocusScope& s = *Scope(&settings->gameObject());
        BackTo(s, &settings->gameObject(), {"ButtonClose"});
    }
}

}  // namespace td
