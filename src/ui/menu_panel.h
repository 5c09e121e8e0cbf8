// The main menu: five views side by side on a strip (shop, garage, battle, gift, settings), moved
// by the navigation buttons or by swiping; the battle view with the player's title, badge,
// experience and car; the start button; the toast line and the edit-name dialog.
#pragma once

#include <string>
#include <vector>

#include "ui/base_panel.h"

namespace td {

class PressButton;
class UILabel;
class UISprite;
class UISlider;
class UIInput;
class UIButton;
class UIModeCar;
class MenuGiftView;
class UICarItem;
class UIWeaponItem;
class QuitPanel;
struct Prefab;

class MenuPanel : public BasePanel {
public:
    static constexpr int kShop = 0, kGarage = 1, kBattle = 2, kGift = 3, kSetting = 4;
    static constexpr const char* kNameCharacterRefused = "That character cannot be shown, so it was left out";
    // The car rolling out on the battle view: a little under the other menu sounds, and heard
    // (a twentieth of full volume was 26 dB under them).
    static constexpr float kMenuCarOutVolume = 0.5f;

    PressButton* pressArea = nullptr;
    Transform* characterAnchor = nullptr;
    std::vector<GameObject*> panelViews;
    std::vector<UISprite*> panelButtonSprites;
    // The navigation buttons themselves, same order: the active view's wears the bright face.
    std::vector<UIButton*> panelButtons;
    std::string panelButtonActiveSprite = "button_orange";
    std::string panelButtonIdleSprite = "button_blue";
    UILabel* playerNameLabel = nullptr;
    UILabel* playerLevelLabel = nullptr;
    UISprite* playerLevelSprite = nullptr;
    UISlider* playerLevelProgress = nullptr;
    UILabel* playerLevelProgressLabel = nullptr;
    // The showrooms are scene roots of their own, tied to a spot of a view.
    Ref<UIModeCar> battleModeCar;
    // The toast has a canvas of its own, above every panel.
    Ref<GameObject> toastObj;
    Ref<UILabel> toastLabel;
    GameObject* editNamePanel = nullptr;
    GameObject* editNameAnchor = nullptr;
    UIInput* editNameInput = nullptr;
    // The dialog's line for characters a name cannot hold (no font draws them).
    UILabel* editNameMessageLabel = nullptr;
    // The gift view's reveal panel; swipes wait while it is open.
    GameObject* rewardResultPanel = nullptr;
    // The gift view, refreshed with the rest of the menu.
    MenuGiftView* giftView = nullptr;
    // "Quit the game?", asked by Back on the battle view.
    Ref<QuitPanel> quitPanel;

    // Settings view: shown while sound, respectively haptic feedback, is on; the legal pages.
    GameObject* audioSpriteON = nullptr;
    GameObject* shakeSpriteON = nullptr;
    GameObject* statsSpriteON = nullptr;
    std::string termsOfServiceUrl;
    std::string privacyPolicyUrl;

    // Garage view (menu_panel_garage.cpp): the showroom, the current car's class and stat bars,
    // the two tabs and their grids, and the item templates.
    Ref<UIModeCar> garageModeCar;
    UILabel* carModeLabel = nullptr;
    UISlider* powerProgress = nullptr;
    UISlider* speedProgress = nullptr;
    GameObject* tabCarSelect = nullptr;
    GameObject* tabCarUnSelect = nullptr;
    GameObject* tabWeaponSelect = nullptr;
    GameObject* tabWeaponUnSelect = nullptr;
    GameObject* contentCar = nullptr;
    GameObject* contentWeapon = nullptr;
    Transform* carScrollAnchor = nullptr;
    Transform* weaponScrollAnchor = nullptr;
    std::vector<UICarItem*> carUIItems;
    std::vector<UIWeaponItem*> weaponUIItems;
    const Prefab* carItemTemplate = nullptr;
    const Prefab* weaponItemTemplate = nullptr;

    float charGap = 1500.f;
    float slideWidth = 0.f;
    bool waitInput = true;
    int indexSelect = kBattle;
    int latestIndexSelect = kBattle;
    Vector3 getMousePos{0.f};
    std::vector<GameObject*> listItems;
    std::vector<Vector3> points;

    void Start() override;

    void InitUI();
    // The canvas took a new shape: every view takes its size, and the views space out with its
    // width (charGap 1500 at the 1280 design, more on wider canvases) so no neighbour shows.
    void FitViews(Vector2 canvasSize);
    void Show(bool direct) override;
    void Hide(bool direct) override;
    void ChangeUIState();
    void InitBattle();
    void UpdateBattle();

    void ButtonShop() { GoToView(kShop); }
    void ButtonGarage() { GoToView(kGarage); }
    void ButtonBattle() { GoToView(kBattle); }
    void ButtonGift() { GoToView(kGift); }
    void ButtonSetting() { GoToView(kSetting); }
    void ButtonStartGame();
    // Keyboard and gamepad: Back goes to the battle view, and there asks whether to quit;
    // Previous/Next move the strip one view through the navigation buttons' own handlers.
    void ButtonBack();
    void ButtonPreviousView();
    void ButtonNextView();

    // Garage view.
    void InitGarage();
    void InitCarScrollView();
    void InitWeaponScrollView();
    void IsTabCarShow(bool show);
    void ButtonTabCar() { IsTabCarShow(true); }
    void ButtonTabWeapon() { IsTabCarShow(false); }
    void SwitchGarageModeCar();
    void SwitchGarageModeWeapon();
    void UpdateAttribute(const std::string& carID);
    void ResetCarUIItemSelect();
    void UpdateCarUIItemSelect();
    void ResetWeaponUIItemSelect();
    // Moves the "in use" tags to the current car and gun.
    void UpdateInUseTags();

    // Settings view (menu_panel_settings.cpp).
    void UpdateSettingPanel();
    void ButtonAudioSet();
    void ButtonShakeSet();
    void ButtonStatsSet();
    void ButtonTermsOfService();
    void ButtonPrivacyPolicy();

    // The store's reason for not saving (another game holds the profile, the save cannot be
    // read), shown over the menu while there is one; on the toast's canvas.
    Ref<GameObject> profileNoticeObj;
    Ref<UILabel> profileNoticeLabel;
    void RefreshProfileNotice();

    void ShowMenuToast(const std::string& text);
    void HideMenuToast();
    void ShowEditNamePanel();
    void ButtonEditNameShow() { ShowEditNamePanel(); }
    void ButtonEditNameClose();
    // The dialog's Cancel (also Escape): closes it and keeps the name.
    void ButtonEditNameCancel();

    // How often the battle view was refreshed onto the shown car (the car sound plays each time).
    int battleArrivals() const { return battleArrivals_; }

private:
    void GoToView(int target);
    void BattleLevel();
    // One gesture cycle runs at a time: starting a new one (a button, Show) retires the old.
    void StartCycle();
    Routine WaitInput(int cycle);
    Routine SelectDirection(int cycle);
    Routine MoveToPoint(int cycle);
    int cycle_ = 0;
    // A view asked for while the strip slides, taken once it has arrived (-1: none).
    int queuedView_ = -1;
    int battleArrivals_ = 0;
};

// Leading and trailing white space (ASCII and the Unicode spaces) removed.
std::string TrimName(const std::string& text);

}  // namespace td
