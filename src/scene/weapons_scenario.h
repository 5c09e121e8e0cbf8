// The "weapons" screenshot: four cars, one per gun, firing on the cars in the middle; a hit car
// blows up and a crash prop goes off under a wheel.
#pragma once

namespace td {

class World;

void RegisterWeaponsScenario();
void BuildWeaponsScenario(World& world);

}  // namespace td
