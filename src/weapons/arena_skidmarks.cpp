/*
 * Copies the colours of the match's arena style onto each wheel trail; no match or a style outside
 * the table falls back to entry 0.
 */
#include "weapons/arena_skidmarks.h"

#include "state/match_state.h"
#include "weapons/wheel_skidmarks.h"

namespace td {

void ArenaSkidmarks::Start() {
    if (!wheels) return;
    int style = MatchState::current ? int(MatchState::current->gameStyle) : 0;
    if (style < 0 || style >= int(look.colors.size())) style = 0;
    for (auto& trail : wheels->wheelSkidmarks)
        if (trail) trail->colors = look.colors[size_t(style)];
}

}  // namespace td
