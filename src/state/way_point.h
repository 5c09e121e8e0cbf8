// A marker the computer drivers steer towards; only its position counts.
#pragma once

#include "engine/core/engine.h"

namespace td {

class WayPoint : public Behaviour {};

}  // namespace td
