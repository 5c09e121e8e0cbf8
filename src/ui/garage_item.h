// One card of a garage grid, a car's or a gun's: icon, level, lock, the price of the next level
// (a car's in chips, with chips owned against it; a gun's in gold) and the unlock/upgrade button.
// Tapping the card highlights it and, when it is unlocked, makes it the one the next match takes.
#pragma once

#include <string>

#include "engine/core/engine.h"
#include "engine/core/wiring.h"

namespace td {

class MenuGarageView;
class SDKManager;
class SoundManager;
class UILabel;
class UISlider;
class UISprite;

class GarageItem : public Behaviour {
public:
    // What the card sells: a car, paid in its own chips, or a gun, paid in gold.
    enum class Kind { Car, Gun };

    Kind kind = Kind::Car;
    UISprite* icon = nullptr;
    UILabel* levelLabel = nullptr;
    GameObject* lockAnchor = nullptr;
    Color lockSpriteColor{0.35f, 0.38f, 0.45f, 1.f};
    // The highlight, and (cars) the plain face shown instead of it.
    GameObject* selectBg = nullptr;
    GameObject* unselectBg = nullptr;
    // The small "in use" tag: on while this is the car or gun the next match takes.
    GameObject* inUseTag = nullptr;
    // The price: chips owned against the chips the next level needs (cars), or the gold (guns).
    UILabel* priceLabel = nullptr;
    // Cars: the chips bar, and the button's look that says whether the chips are there.
    UISlider* chipProgress = nullptr;
    UISprite* chipProgressFg = nullptr;
    UISprite* buttonBg = nullptr;
    UILabel* buttonLabel = nullptr;
    GameObject* upgradeButton = nullptr;
    Color canUpButtonColor = Color::White();
    Color cantUpButtonColor{0.78f, 0.8f, 0.85f, 1.f};

    std::string id;
    // As last shown: the level owned and the next level's price.
    int level = 0;
    float price = 0.f;

    // The grid whose showrooms and highlight the card drives.
    Ref<MenuGarageView> garage;

    void Wire() override;
    // Takes the catalogue id, shows the card and highlights it when it is the one in use.
    void Init(Kind what, const std::string& catalogueId);
    // Level, price, lock and tag as the profile now stands; the highlight stays as it is.
    void Refresh();
    // Refreshes and highlights the card or not; highlighted and unlocked, it becomes the one in use.
    void ShowSelected(bool select);
    // A tap: the grid's only highlight.
    void ButtonSelect();
    // Pays the next level (unlocking at level 0) when the chips or the gold are there, then
    // selects the card.
    void ButtonUpgradeOrUnlock();
    void UpdateInUseTag();
    bool inUse() const;

private:
    Required<SoundManager> sound_;
    Required<SDKManager> sdk_;
    int OwnedLevel() const;
    float NextPrice() const;
    int Funds() const;
};

// A chip price as the player reads it: 10 rather than 10.0, 12.5 as it stands.
std::string ChipCostText(float cost);

}  // namespace td
