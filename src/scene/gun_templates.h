// The weapon templates from data/guns.json and data/effects.json: the four guns, their bullets,
// hit effects and muzzle flashes, the crash blast and the wreck explosion. Registered by name in
// Prefabs before the pools are read, so every pool key finds its template.
#pragma once

#include <string>

namespace td {

class DataNode;
struct Prefab;

// Reads both files from the data folder and registers every template. A bad file throws a
// DataError naming file and field.
void RegisterWeaponTemplates();
void RegisterWeaponTemplates(const DataNode& guns, const DataNode& effects);

// The effect a car leaves when it is destroyed; nullptr before registration.
const Prefab* CarExplosionPrefab();

}  // namespace td
