// Everything of the engine core, for game code.
#pragma once

#include "engine/core/component.h"
#include "engine/core/curve.h"
#include "engine/core/game_object.h"
#include "engine/core/json_data.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/prefab.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "engine/core/scene_manager.h"
#include "engine/core/signal.h"
#include "engine/core/static_reset.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
