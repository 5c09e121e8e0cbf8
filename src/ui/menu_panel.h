// The main menu's shell: five views side by side on a strip (shop, garage, battle, gift,
// settings), moved by the navigation buttons or by swiping, the menu's toast line and the
// profile notice. Each view with state of its own is its own class (MenuBattleView,
// MenuGarageView, MenuGiftView with the shop's buttons, MenuSettingView).
#pragma once

#include <string>
#include <vector>

#include "ui/base_panel.h"

namespace td {

class PressButton;
class UILabel;
class UISprite;
class UIButton;
class MenuBattleView;
class MenuGarageView;
class MenuGiftView;
class MenuSettingView;
class QuitPanel;

class MenuPanel : public BasePanel {
public:
    static constexpr int kShop = 0, kGarage = 1, kBattle = 2, kGift = 3, kSetting = 4;
    // Swipes wait while this area (the garage's car list) is held.
    PressButton* pressArea = nullptr;
    Transform* characterAnchor = nullptr;
    std::vector<GameObject*> panelViews;
    std::vector<UISprite*> panelButtonSprites;
    // The navigation buttons themselves, same order: the active view's wears the bright face.
    std::vector<UIButton*> panelButtons;
    std::string panelButtonActiveSprite = "button_orange";
    std::string panelButtonIdleSprite = "button_blue";
    // The views with state of their own; the shop's buy buttons are the gift view's.
    Ref<MenuBattleView> battle;
    Ref<MenuGarageView> garage;
    Ref<MenuSettingView> setting;
    MenuGiftView* giftView = nullptr;
    // The toast has a canvas of its own, above every panel.
    Ref<GameObject> toastObj;
    Ref<UILabel> toastLabel;
    // "Quit the game?", asked by Back on the battle view.
    Ref<QuitPanel> quitPanel;
    // The store's reason for not saving (another game holds the profile, the save cannot be
    // read), shown over the menu while there is one; on the toast's canvas.
    Ref<GameObject> profileNoticeObj;
    Ref<UILabel> profileNoticeLabel;

    float charGap = 1500.f;
    bool waitInput = true;
    int indexSelect = kBattle;

    void Start() override;

    void InitUI();
    // The canvas took a new shape: every view takes its size, and the views space out with its
    // width (charGap 1500 at the 1280 design, more on wider canvases) so no neighbour shows.
    void FitViews(Vector2 canvasSize);
    void Show(bool direct) override;
    void Hide(bool direct) override;
    // The navigation highlight on the view shown, and every view refreshed.
    void ChangeUIState();

    void ButtonShop() { GoToView(kShop); }
    void ButtonGarage() { GoToView(kGarage); }
    void ButtonBattle() { GoToView(kBattle); }
    void ButtonGift() { GoToView(kGift); }
    void ButtonSetting() { GoToView(kSetting); }
    // Keyboard and gamepad: Back goes to the battle view, and there asks whether to quit;
    // Previous/Next move the strip one view through the navigation buttons' own handlers.
    void ButtonBack();
    void ButtonPreviousView();
    void ButtonNextView();

    void RefreshProfileNotice();
    // Where the strip stands to show each view, and how far a swipe must go to move it.
    const std::vector<Vector3>& points() const { return points_; }
    float slideWidth() const { return slideWidth_; }
    void ShowMenuToast(const std::string& text);
    void HideMenuToast();

private:
    void GoToView(int target);
    // One gesture cycle runs at a time: starting a new one (a button, Show) retires the old.
    void StartCycle();
    Routine WaitInput(int cycle);
    Routine SelectDirection(int cycle);
    Routine MoveToPoint(int cycle);
    float slideWidth_ = 0.f;
    int latestIndexSelect_ = kBattle;
    Vector3 pressedAt_{0.f};
    std::vector<Vector3> points_;
    int cycle_ = 0;
    // A view asked for while the strip slides, taken once it has arrived (-1: none).
    int queuedView_ = -1;
};

}  // namespace td
