// One card of an opened box: the car's picture, how many chips, and the car's class.
#pragma once

#include <string>

#include "engine/core/engine.h"

namespace td {

class UISprite;
class UILabel;

class UITreasureReward : public Behaviour {
public:
    UISprite* treasureIcon = nullptr;
    UILabel* treasureLabel = nullptr;
    UILabel* treasureCarLevel = nullptr;

    void InitTreasureReward(const std::string& id, int count);
};

}  // namespace td
