// A place where a car starts a match and where health pickups appear. A spawn point holds a
// pickup while it has a child object.
#pragma once

#include "engine/core/engine.h"

namespace td {

class SpawnItem : public Behaviour {
public:
    bool canSpawn = true;

    void SetSpawnEnable(bool enable) { canSpawn = enable; }
    bool IsSpawnEnable() const { return canSpawn; }
};

}  // namespace td
