// The floating health bar over a car: its name, a flag for computer cars, the bar itself and tick
// marks whose count grows with the car's maximum health. It follows the car without turning.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace td {

class CarHealth;
class UILabel;
class UISlider;
class UISprite;

class HealthBar : public Behaviour {
public:
    UILabel* carName = nullptr;
    UISlider* healthSlider = nullptr;
    // One tick mark, copied under foreGroundAnchor once per position of the chosen set.
    const Prefab* foreGroundObj = nullptr;
    Transform* foreGroundAnchor = nullptr;
    std::vector<std::string> flagSprites;
    UISprite* flagImage = nullptr;
    std::array<float, 3> gap500{-30.f, 0.f, 30.f};
    std::array<float, 5> gap1000{-40.f, -20.f, 0.f, 20.f, 40.f};
    std::array<float, 7> gap2000{-45.f, -30.f, -15.f, 0.f, 15.f, 30.f, 45.f};
    Ref<CarHealth> player;
    Vector3 gap{-1.f, 3.f, 1.6f};

    void InitPlayer(CarHealth* car);
    void Update() override;
};

}  // namespace td
