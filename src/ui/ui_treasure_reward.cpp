/*
 * Fills a reward card from a car id and a chip count, using the catalogue for the class name.
 */
#include "ui/ui_treasure_reward.h"

#include "engine/ui/ui_label.h"
#include "engine/ui/ui_sprite.h"
#include "progress/catalogue.h"
#include "progress/data_manager.h"

namespace td {

void UITreasureReward::InitTreasureReward(const std::string& id, int count) {
    if (treasureIcon) treasureIcon->SetSprite("card_" + id);
    if (treasureLabel) treasureLabel->SetText("x" + std::to_string(count));
    if (treasureCarLevel) {
        const Catalogue* catalogue = Find<Catalogue>(*this);
        const CarDataConfigItem* car = catalogue ? catalogue->GetCarData(id) : nullptr;
        // Without a catalogue or a matching car the text is cleared, so no earlier class remains.
        treasureCarLevel->SetText(car ? CarTypeDisplayName(car->type) : "");
    }
}

}  // namespace td
