// The explosive props that stand on an arena's prop spots: barrels and hay bales on grass,
// snowmen and ice crates on snow, oil drums and cactus crates in the desert.
#pragma once

#include <string>

namespace td {

class GameObject;
struct Prefab;

// The prop template for a spot kind ("barrel", "crate", "drum", "snowman") in an arena style
// (0 grass, 1 snow, 2 desert); registered on first use as "CrashItem <style> <kind>".
const Prefab* CrashPropPrefab(const std::string& kind, int style);

// Puts one prop on every prop spot under `arenaRoot`, parented to the spot. Returns how many.
int PlaceCrashItems(GameObject& arenaRoot, int style);

}  // namespace td
