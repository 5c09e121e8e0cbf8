// "drive": a player's car on open ground under scripted steering, with the other eight models
// parked beside the track, their health bars and trails, seen by a chase camera.
#pragma once

namespace td {

class World;

void BuildDriveScenario(World& world);
void RegisterDriveScenario();

}  // namespace td
