// The game scene: services, camera, match manager, arenas and the UI roots, in the wake order
// the game needs, with every reference wired the way a scene file would hold it.
#pragma once

#include <array>
#include <functional>
#include <memory>

#include "scene/arena_data.h"

namespace td {

class World;
class NavMeshData;
class Transform;
class UILabel;

// The three arenas read and checked, with their navigation meshes baked (CPU only, so a
// loading thread may do it). Throws DataError naming file and field.
struct GameSceneData {
    std::array<ArenaData, 3> arenas;
    std::array<std::shared_ptr<NavMeshData>, 3> navMeshes;
    // `progress` (optional) hears the share of the arenas done, 0 … 1.
    static GameSceneData Load(const std::function<void(float)>& progress = {});
};

// The arena names in E_GameStyle order.
inline constexpr std::array<const char*, 3> kArenaNames = {"grass", "snow", "desert"};

void BuildGameScene(World& world, const GameSceneData& data);

// The gold counter at the top right of the screen canvas `canvas`, with its coin and pulse.
UILabel& BuildGoldCounter(World& world, Transform& canvas);

}  // namespace td
