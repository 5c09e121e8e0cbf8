/*
 * Fills one row with its place and name and picks the background tint by whether the row is the
 * player's; unset widgets are skipped.
 */
#include "ui/ui_rank_item.h"

#include "engine/ui/ui_label.h"
#include "engine/ui/ui_sprite.h"

namespace td {

void UIRankItem::SetUpRankItem(int index, const std::string& rankName, bool isPlayerRank) {
    if (rankIndexLabel) rankIndexLabel->SetText(std::to_string(index));
    if (rankPlayerNameLabel) rankPlayerNameLabel->SetText(rankName);
    if (rankBgSprite) rankBgSprite->color = isPlayerRank ? playerRankColor : othersRankColor;
}

}  // namespace td
