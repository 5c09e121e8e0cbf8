// "occluded": the player's car parked behind the grass arena's largest tree, seen from the match
// camera; the tree fades so the car shows through it.
#pragma once

namespace td {

class World;
class Transform;

void BuildOccludedScenario(World& world);
void RegisterOccludedScenario();

// The tallest tree of the arena under `arenaRoot`; nullptr when it has none.
Transform* LargestTree(Transform& arenaRoot);

}  // namespace td
