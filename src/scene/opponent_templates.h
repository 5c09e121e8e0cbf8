// The computer drivers' template data from data/opponents.json: the off-screen arrow template,
// the driver recipe the opponent car templates carry (which layers its rays sense), and the
// opponent manager with its arrow palette.
#pragma once

#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace td {

class CarAIManager;

struct OpponentSetup {
    std::vector<Color> arrowPalette;
    int carLayers = 0;
    std::string arrowSprite;
    float arrowWidth = 34.f, arrowHeight = 34.f;
};

inline constexpr const char* kEdgeTipTemplate = "EdgeTip";
inline constexpr const char* kAIDriverRecipe = "AIDriver";

// Reads an opponents document; throws DataError naming file and field. `maxCars` is how many
// opponents a match has (each needs its own arrow colour).
OpponentSetup LoadOpponentSetup(const DataNode& root, int maxCars);

// Registers the arrow template and the driver recipe from data/opponents.json.
void RegisterOpponentTemplates();

// Puts the driver on an opponent car template's root (nothing when the recipe is not registered).
void AddAIDriver(GameObject& root);

// The opponent manager with its palette, as the game scene places it.
CarAIManager& BuildCarAIManager(World& world);

}  // namespace td
