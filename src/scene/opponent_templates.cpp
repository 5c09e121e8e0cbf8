/*
 * Turns the opponents document into a checked setup and feeds it to two registered prefabs and to
 * the manager. The arrow is registered first because the driver recipe holds a pointer to it;
 * AddAIDriver then runs that recipe on a car template's root. Registration and the manager each
 * load the document for themselves.
 */
#include "scene/opponent_templates.h"

#include "engine/physics/layer_mask.h"
#include "engine/ui/ui_sprite.h"
#include "vehicles/car_ai_control.h"
#include "vehicles/car_ai_manager.h"

namespace td {

OpponentSetup LoadOpponentSetup(const DataNode& root, int maxCars) {
    OpponentSetup s;
    const DataNode palette = root["arrowPalette"];
    // A palette longer than maxCars is accepted and kept whole.
    if (!palette.IsArray() || int(palette.Size()) < maxCars)
        palette.Fail("needs at least " + std::to_string(maxCars) + " colours, one per opponent");
    for (size_t i = 0; i < palette.Size(); ++i) s.arrowPalette.push_back(palette[i].ToColor());

    const DataNode layers = root["carLayers"];
    if (!layers.IsArray() || layers.Size() == 0) layers.Fail("needs a list of layer names");
    for (size_t i = 0; i < layers.Size(); ++i) {
        const std::string name = layers[i].String();
        const int layer = LayerMask::NameToLayer(name);
        if (layer < 0) layers[i].Fail("no layer \"" + name + "\" in layers.json");
        // Each layer sets one bit: layers 3 and 5 give 8 | 32 = 40, and a name listed twice
        // changes nothing.
        s.carLayers |= 1 << layer;
    }

    const DataNode tip = root["edgeTip"];
    s.arrowSprite = tip["sprite"].String();
    s.arrowWidth = tip["width"].Float();
    s.arrowHeight = tip["height"].Float();
    if (s.arrowWidth <= 0.f) tip["width"].Fail("must be above 0");
    if (s.arrowHeight <= 0.f) tip["height"].Fail("must be above 0");
    return s;
}

namespace {

OpponentSetup LoadShipped() { return LoadOpponentSetup(DataFiles::Load("opponents.json"), CarAIManager::kDefaultMaxNums); }

}  // namespace

void RegisterOpponentTemplates() {
    const OpponentSetup s = LoadShipped();
    // The setup is captured by value, because the prefab keeps this function after s is gone.
    Prefab arrow{kEdgeTipTemplate, [s](GameObject& root) {
        auto& image = root.AddComponent<UISprite>();
        image.spriteName = s.arrowSprite;
        image.SetDimensions(s.arrowWidth, s.arrowHeight);
    }};
    // Hidden through the countdown: the first placement once the match runs shows it or not.
    arrow.active = false;
    const Prefab* tip = Prefabs::Register(std::move(arrow));
    Prefabs::Register({kAIDriverRecipe, [tip, layers = s.carLayers](GameObject& root) {
                           auto& ai = root.AddComponent<CarAIControl>();
                           ai.edgeTipPrefab = tip;
                           ai.mCarLayers = layers;
                       }});
}

void AddAIDriver(GameObject& root) {
    // Calls the recipe's build on the existing root, so the driver joins that object and no new
    // one is created.
    if (const Prefab* recipe = Prefabs::Find(kAIDriverRecipe)) recipe->build(root);
}

CarAIManager& BuildCarAIManager(World& world) {
    GameObject& go = world.CreateGameObject("CarAIManager");
    CarAIManager& manager = go.AddComponent<CarAIManager>();
    manager.arrowPalette = LoadShipped().arrowPalette;
    return manager;
}

}  // namespace td
