/*
 * Turns the distance between a component and the player's car into a linear volume.
 */
#include "weapons/weapon_sound.h"

#include <algorithm>

#include "state/match_state.h"
#include "vehicles/car_controller.h"

namespace td {

float DistanceFromPlayer(const Component& source) {
    const Vector3 at = source.transform().position();
    MatchState* gm = Find<MatchState>(source);
    CarController* player = gm ? gm->mPlayer.get() : nullptr;
    if (!player) return 0.f;
    return Vec3::Distance(player->transform().position(), at);
}

// At 20 units this gives 0.6, from 50 on 0. With no player's car the distance is 0, so the volume
// is full.
float ShotVolume(const Component& source) { return std::max(1.f - DistanceFromPlayer(source) / 50.f, 0.f); }

}  // namespace td
