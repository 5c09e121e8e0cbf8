#include "weapons/arena_skidmarks.h"

#include "match/game_manager.h"
#include "weapons/wheel_skidmarks.h"

namespace td {

void ArenaSkidmarks::Start() {
    if (!wheels) return;
    int style = GameManager::Instance ? int(GameManager::Instance->gameStyle) : 0;
    if (style < 0 || style >= int(look.colors.size())) style = 0;
    for (auto& trail : wheels->wheelSkidmarks)
        if (trail) trail->colors = look.colors[size_t(style)];
}

}  // namespace td
