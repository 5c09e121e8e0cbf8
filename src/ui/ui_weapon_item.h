// One gun of the garage grid: icon, level, price in gold and the buy/upgrade button. Tapping the
// item selects the gun when it is unlocked.
#pragma once

#include <string>

#include "engine/core/engine.h"

namespace td {

class MenuGarageView;
class UILabel;
class UISprite;

class UIWeaponItem : public Behaviour {
public:
    UISprite* weaponIcon = nullptr;
    UILabel* weaponLevelLabel = nullptr;
    GameObject* weaponSelectBg = nullptr;
    GameObject* lockAnchor = nullptr;
    UILabel* coinLabel = nullptr;
    // The small "in use" tag: on while this gun is the one the next match takes.
    GameObject* inUseTag = nullptr;
    Color lockSpriteColor{0.35f, 0.38f, 0.45f, 1.f};
    std::string weaponId;
    int weaponLevel = 0;
    int upgradeGold = 0;

    Ref<MenuGarageView> garage;

    void InitWeaponItem(const std::string& id);
    void UpdateItem();
    void ButtonUIWeapon();
    void ButtonUpOrUnlockWeapon();
    void UpdateInUseTag();
};

}  // namespace td
