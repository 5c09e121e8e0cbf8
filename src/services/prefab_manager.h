// The catalogue of templates: player cars, opponent cars, guns and the floating health bar.
// Entries name their template; a lookup makes a fresh instance of the entry with the asked id,
// or of the first entry when no entry has it.
#pragma once

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/wiring.h"

namespace td {

struct PlayerData {
    std::string id = "001";
    std::string price;
    bool unlocked = false;
    std::string prefab;  // template name
};

struct PlayerAIData {
    std::string id = "001";
    std::string prefab;
};

struct GunData {
    std::string id = "001";
    std::string price;
    bool unlocked = false;
    std::string prefab;
};

class PrefabManager : public Behaviour {
public:
    std::vector<PlayerData> playerPrefabs;
    std::vector<PlayerAIData> playerAIPrefabs;
    std::vector<GunData> weaponPrefabs;
    std::string healthBarPrefab;

    void Awake() override;
    void OnDestroy() override;

    // Fresh instances, with no parent and the template's own pose; nullptr when the template
    // is not registered (logged).
    GameObject* GetPlayerObj(const std::string& id);
    GameObject* GetPlayerAIObj(const std::string& id);
    GameObject* GetWeaponObj(const std::string& id);
    GameObject* GetHealthBarObject();

    // The same, returning the instance's component (CarController, CarAIControl, GunControl,
    // HealthBar).
    template <typename T>
    T* GetPlayerObj(const std::string& id) {
        return ComponentOf<T>(GetPlayerObj(id));
    }
    template <typename T>
    T* GetPlayerAIObj(const std::string& id) {
        return ComponentOf<T>(GetPlayerAIObj(id));
    }
    template <typename T>
    T* GetWeaponObj(const std::string& id) {
        return ComponentOf<T>(GetWeaponObj(id));
    }
    template <typename T>
    T* GetHealthBarObject() {
        return ComponentOf<T>(GetHealthBarObject());
    }

    // Fills the four lists from a catalogue file. Every list needs at least one entry and ids
    // running "001", "002", … without gaps; a problem throws a DataError naming file and field.
    void LoadCatalogue(const DataNode& root);

private:
    template <typename T>
    static T* ComponentOf(GameObject* go) {
        return go ? go->GetComponent<T>() : nullptr;
    }
    template <typename Entry>
    static GameObject* MakeFrom(const std::vector<Entry>& list, const std::string& id);
    static GameObject* MakeNamed(const std::string& templateName);
};

// "001" for 1: catalogue ids are three decimal digits.
std::string CatalogueId(int n);

}  // namespace td
