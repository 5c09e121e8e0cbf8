/*
 * Start copies one colour list onto each wheel trail that exists.
 */
#include "weapons/arena_skidmarks.h"

#include "state/match_state.h"
#include "weapons/wheel_skidmarks.h"

namespace td {

void ArenaSkidmarks::Start() {
    if (!wheels) return;
    const MatchState* match = Find<MatchState>(*this);
    int style = match ? int(match->gameStyle) : 0;
    // A style with no entry in the table uses entry 0.
    if (style < 0 || style >= int(look.colors.size())) style = 0;
    for (auto& trail : wheels->wheelSkidmarks)
        if (trail) trail->colors = look.colors[size_t(style)];
}

}  // namespace td
