/*
 * Turns catalogue ids into fresh objects. Loading checks the data and fills the lists; each getter
 * by id then picks an entry from its list and has the entry's template instantiated by name. Until
 * a catalogue is loaded the lists are empty and those getters return null without logging.
 */
#include "services/prefab_manager.h"

#include <cstdio>

namespace td {

// Pads to at least three digits: 7 gives "007", 1000 gives "1000".
std::string CatalogueId(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%03d", n);
    return buf;
}

void PrefabManager::Awake() { Register(*this); }

void PrefabManager::OnDestroy() { Unregister(*this); }

// Loading does not check that a template exists, so an unknown name first shows here, at use.
GameObject* PrefabManager::MakeNamed(const std::string& templateName) {
    const Prefab* prefab = Prefabs::Find(templateName);
    if (!prefab) {
        Debug::LogError("Template " + templateName + " is not registered");
        return nullptr;
    }
    return Instantiate(*prefab);
}

template <typename Entry>
GameObject* PrefabManager::MakeFrom(const std::vector<Entry>& list, const std::string& id) {
    if (list.empty()) return nullptr;
    // The first entry stands in for an unknown id, silently: with "001" to "004" listed, "009"
    // yields the car or gun of "001".
    const Entry* winner = &list.front();
    for (const Entry& e : list)
        if (e.id == id) {
            winner = &e;
            break;
        }
    return MakeNamed(winner->prefab);
}

GameObject* PrefabManager::GetPlayerObj(const std::string& id) { return MakeFrom(playerPrefabs, id); }
GameObject* PrefabManager::GetPlayerAIObj(const std::string& id) { return MakeFrom(playerAIPrefabs, id); }
GameObject* PrefabManager::GetWeaponObj(const std::string& id) { return MakeFrom(weaponPrefabs, id); }
GameObject* PrefabManager::GetHealthBarObject() { return MakeNamed(healthBarPrefab); }

namespace {

// Checks the list is non-empty and its ids run "001" onward; calls `read` per entry.
template <typename Read>
void ReadList(const DataNode& list, Read read) {
    if (list.Size() == 0) list.Fail("must list at least one entry");
    for (size_t i = 0; i < list.Size(); ++i) {
        DataNode entry = list[i];
        // The position dictates the id: the entry at index 2 must be "003". A duplicate, gap or
        // swap thus fails at the first entry out of step.
        std::string want = CatalogueId(int(i) + 1);
        std::string id = entry["id"].String();
        if (id != want)
            entry["id"].Fail("is \"" + id + "\", expected \"" + want + "\" (ids run from \"001\" without gaps)");
        std::string templateName = entry["template"].String();
        if (templateName.empty()) entry["template"].Fail("must name a template");
        read(entry, id, templateName);
    }
}

}  // namespace

// Everything is read into locals and moved into the members last. Fail throws, so a faulty file
// leaves the catalogue loaded before it untouched.
void PrefabManager::LoadCatalogue(const DataNode& root) {
    std::vector<PlayerData> cars;
    ReadList(root["cars"], [&](const DataNode& e, const std::string& id, const std::string& name) {
        cars.push_back({id, e["price"].String(""), e["unlocked"].Bool(false), name});
    });
    std::vector<PlayerAIData> aiCars;
    ReadList(root["aiCars"],
             [&](const DataNode&, const std::string& id, const std::string& name) { aiCars.push_back({id, name}); });
    std::vector<GunData> guns;
    ReadList(root["guns"], [&](const DataNode& e, const std::string& id, const std::string& name) {
        guns.push_back({id, e["price"].String(""), e["unlocked"].Bool(false), name});
    });
    std::string healthBar = root["bloodUI"].String();
    if (healthBar.empty()) root["bloodUI"].Fail("must name a template");
    playerPrefabs = std::move(cars);
    playerAIPrefabs = std::move(aiCars);
    weaponPrefabs = std::move(guns);
    healthBarPrefab = std::move(healthBar);
}

}  // namespace td
