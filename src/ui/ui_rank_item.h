// One row of the podium list on the result screen.
#pragma once

#include <string>

#include "engine/core/engine.h"

namespace td {

class UILabel;
class UISprite;

class UIRankItem : public Behaviour {
public:
    UISprite* rankBgSprite = nullptr;
    UILabel* rankIndexLabel = nullptr;
    UILabel* rankPlayerNameLabel = nullptr;
    Color playerRankColor{1.f, 0.82f, 0.2f, 1.f};
    Color othersRankColor{0.42f, 0.62f, 0.95f, 1.f};

    void SetUpRankItem(int index, const std::string& rankName, bool isPlayerRank);
};

}  // namespace td
