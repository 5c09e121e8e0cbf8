// The menu's battle view: the player's name plate with its edit-name dialog, the title, badge
// and experience card, the selected car on its stage, and START.
#pragma once

#include <string>

#include "engine/core/engine.h"
#include "engine/core/wiring.h"

namespace td {

class MenuPanel;
class SDKManager;
class SoundManager;
class UIInput;
class UILabel;
class UIModeCar;
class UISlider;
class UISprite;

class MenuBattleView : public Behaviour {
public:
    static constexpr const char* kNameCharacterRefused = "That character cannot be shown, so it was left out";
    // The car rolling out on the battle view: a little under the other menu sounds, and heard
    // (a twentieth of full volume was 26 dB under them).
    static constexpr float kMenuCarOutVolume = 0.5f;

    // The menu this view sits in (START hides it).
    Ref<MenuPanel> menu;
    UILabel* playerNameLabel = nullptr;
    UILabel* playerLevelLabel = nullptr;
    UISprite* playerLevelSprite = nullptr;
    UISlider* playerLevelProgress = nullptr;
    UILabel* playerLevelProgressLabel = nullptr;
    // The showroom is a scene root of its own, tied to a spot of the view.
    Ref<UIModeCar> battleModeCar;
    GameObject* editNamePanel = nullptr;
    GameObject* editNameAnchor = nullptr;
    UIInput* editNameInput = nullptr;
    // The dialog's line for characters a name cannot hold (no font draws them).
    UILabel* editNameMessageLabel = nullptr;

    void Wire() override;
    // The name, the name field's rules and the level card, once the menu starts.
    void Init();
    // The level card again, and the car on its stage while the strip rests on this view (each
    // arrival plays the car's sound); off the view the car is put away.
    void Refresh(bool onView);
    // The car on its stage, without the arrival's sound (the strip sliding towards this view).
    void ShowCar();

    void ButtonStartGame();
    void ShowEditNamePanel();
    void ButtonEditNameShow() { ShowEditNamePanel(); }
    void ButtonEditNameClose();
    // The dialog's Cancel (also Escape): closes it and keeps the name.
    void ButtonEditNameCancel();
    bool nameDialogOpen() const;

    // How often the view was refreshed onto the shown car (the car sound plays each time).
    int battleArrivals() const { return battleArrivals_; }

private:
    void ShowLevel();
    Required<SoundManager> sound_;
    Required<SDKManager> sdk_;
    int battleArrivals_ = 0;
};

// Leading and trailing white space (ASCII and the Unicode spaces) removed.
std::string TrimName(const std::string& text);

}  // namespace td
