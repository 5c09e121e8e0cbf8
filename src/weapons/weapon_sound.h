// How loud a weapon or blast sounds to the player: sounds are 2D, so distance to the player's car
// is folded into the volume by hand.
#pragma once

#include "engine/core/component.h"

namespace td {

// Distance from the player's car of `source`'s world to `source`; 0 when there is no player's car.
float DistanceFromPlayer(const Component& source);

// max(1 − d / 50, 0) with d the distance from the player's car.
float ShotVolume(const Component& source);

}  // namespace td
