// The garage view's widget tree (showroom spot, class and stat bars, tabs, the two scroll grids
// and their item templates), the menu's 3D showrooms, the garage sprites, and its screenshots.
#pragma once

#include <string>

#include "engine/core/math.h"

namespace td {

class World;
class Transform;
class MenuPanel;
class UIModeCar;

// A 3D showroom tied to the UI node `spot`: every catalogue car as a display model with every
// catalogue gun on its mount. Needs the template lookup awake (its catalogue lists).
UIModeCar* BuildShowroom(World& world, Transform& spot, const std::string& name);

// Builds the garage into `view` and wires it into `menu` (which builds its grids at start).
void BuildGarageView(World& world, Transform& view, MenuPanel& menu, Vector2 canvas);

// "car_001" … and "gun_001" … drawn from the templates, and the garage's named art. Needs a world
// and the template lookup.
void RegisterGarageSprites(World& world);

// `garage` and `garage-guns`.
void RegisterGarageScenarios();

}  // namespace td
