#include "support/match_services.h"

#include "match/game_manager.h"
#include "services/prefab_manager.h"
#include "services/sdk_manager.h"

namespace td::testing {

PrefabManager& MatchServices(World& world) {
    // Inside a build nothing has registered yet, so the objects are looked for, not the services.
    if (!world.FindObjectOfType<SDKManager>(true)) SDKManager::Of(world);
    if (PrefabManager* found = world.FindObjectOfType<PrefabManager>(true)) return *found;
    return world.CreateGameObject("PrefabManager").AddComponent<PrefabManager>();
}

GameManager& AddMatchManager(GameObject& on) {
    MatchServices(on.world());
    return on.AddComponent<GameManager>();
}

GameManager& AddMatchManager(World& world) {
    MatchServices(world);
    return world.CreateGameObject("GameManager").AddComponent<GameManager>();
}

}  // namespace td::testing
