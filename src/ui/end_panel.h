// The result screen: shows what the match paid (the settlement the match manager worked out and
// saved when the match ended): the title, the podium or the player's place, the box, the gold and
// the experience gained, and leads back to the menu.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/wiring.h"
#include "ui/base_panel.h"

namespace td {

class UILabel;
class UISprite;
class UIRankItem;
class ParticleSystem;
struct MatchSettlement;
class SDKManager;
class SoundManager;

class EndPanel : public BasePanel {
public:
    UILabel* titleLabel = nullptr;
    UISprite* treasureGameIcon = nullptr;
    GameObject* rewardSuccessAnchor = nullptr;
    GameObject* rewardFailAnchor = nullptr;
    // The confetti sits under the main camera, not under the panel.
    Ref<ParticleSystem> rewardSuccessEffect;
    UILabel* coinGameSuccessLabel = nullptr;
    UILabel* coinGameFailLabel = nullptr;
    // "+N XP", and the new level when the match reached one.
    UILabel* expLabel = nullptr;
    std::array<UILabel*, 3> rankSuccessKillLabel{};
    UILabel* rankFailIndexLabel = nullptr;
    UILabel* rankFailNameLabel = nullptr;
    UILabel* rankFailKillLabel = nullptr;
    std::vector<UIRankItem*> rankItems;

    void Wire() override;
    void Show(const MatchSettlement& result);
    void Hide(bool direct) override;
    void ButtonReset();

    static std::string ExperienceText(const MatchSettlement& result);

private:
    using BasePanel::Show;
    Required<SoundManager> sound_;
    Required<SDKManager> sdk_;
};

}  // namespace td
