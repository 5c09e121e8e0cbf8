// The result screen: settles experience and level, pays the gold, awards a box for a podium
// finish, shows the podium or the player's place, and leads back to the menu.
#pragma once

#include <array>
#include <vector>

#include "ui/base_panel.h"

namespace td {

class UILabel;
class UISprite;
class UIRankItem;
class ParticleSystem;

class EndPanel : public BasePanel {
public:
    UILabel* titleLabel = nullptr;
    UISprite* treasureGameIcon = nullptr;
    GameObject* rewardSuccessAnchor = nullptr;
    GameObject* rewardFailAnchor = nullptr;
    // The confetti sits under the main camera, not under the panel.
    Ref<ParticleSystem> rewardSuccessEffect;
    UILabel* coinGameSuccessLabel = nullptr;
    UILabel* coinGameFaillabel = nullptr;
    std::array<UILabel*, 3> rankSuccessKillLabel{};
    UILabel* rankFailIndexLabel = nullptr;
    UILabel* rankFailNameLabel = nullptr;
    UILabel* rankFailKillLabel = nullptr;
    std::vector<UIRankItem*> rankItems;
    int gameGetGold = 0;

    void Show(bool success, bool direct);
    void Hide(bool direct) override;
    void ButtonReset();
    void BillTreasureBox();

private:
    using BasePanel::Show;
};

}  // namespace td
