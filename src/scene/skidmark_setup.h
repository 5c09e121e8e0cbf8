// The cars' wheel trails: their look from cars.json ("skidmarks") and the four trails each car
// template carries.
#pragma once

namespace td {

class DataNode;
class GameObject;

// Reads and checks the trail look; a bad value stops start-up naming the field.
void LoadSkidmarkLook(const DataNode& carsRoot);

// Adds a trail at ground level under each of the car's four wheels, held back while the car is
// placed, coloured for the match's arena.
void AddWheelSkidmarks(GameObject& carRoot, const float wheelX[4], const float wheelZ[4]);

}  // namespace td
