#include "scene/services_scene.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "progress/catalogue.h"
#include "progress/data_manager.h"
#include "progress/game_config.h"
#include "services/object_pooler.h"
#include "services/prefab_manager.h"
#include "services/sdk_manager.h"
#include "services/sound_manager.h"

namespace td {

namespace {
// The level tables live as long as the process, like a configuration asset.
GameConfig& ProcessTables() {
    static GameConfig config;
    return config;
}
}  // namespace

void CheckTemplateReferences() {
    auto need = [](const DataNode& name) {
        if (!Prefabs::Find(name.String())) name.Fail(Concat("\"", name.String(), "\" names no template"));
    };
    DataNode catalogue = DataFiles::Load("catalogue.json");
    // Car templates are made under the names the catalogue gives them, so those must not repeat;
    // gun templates come from guns.json, so the names must find them.
    for (const char* list : {"cars", "aiCars", "guns"}) {
        DataNode entries = catalogue[list];
        entries.RequireUniqueField("template");
        for (size_t i = 0; i < entries.Size(); ++i) need(entries[i]["template"]);
    }
    need(catalogue["bloodUI"]);
    DataNode pools = DataFiles::Load("pools.json")["pools"];
    pools.RequireUniqueField("name");
    std::vector<std::string> pooled;
    for (size_t i = 0; i < pools.Size(); ++i) {
        need(pools[i]["name"]);
        pooled.push_back(pools[i]["name"].String());
    }
    // What the guns and the crash props take from the pools must have a pool, else no gun fires.
    auto pooledAs = [&](const DataNode& name) {
        if (std::find(pooled.begin(), pooled.end(), name.String()) == pooled.end())
            pools.Fail(Concat("has no pool named \"", name.String(), "\", which ", name.file(), " ", name.path(), " uses"));
    };
    DataNode guns = DataFiles::Load("guns.json")["guns"];
    for (size_t i = 0; i < guns.Size(); ++i) {
        pooledAs(guns[i]["bullet"]["template"]);
        pooledAs(guns[i]["hitEffect"]);
    }
    if (std::find(pooled.begin(), pooled.end(), "CrashBoom") == pooled.end())
        pools.Fail("needs a pool named CrashBoom (the crash props' explosion)");
}

void BuildServices(World& world) {
    // Read everything first, so a bad file stops the build before any object exists.
    DataNode catalogue = DataFiles::Load("catalogue.json");
    GameConfig config = GameConfig::LoadFile();
    DataNode pools = DataFiles::Load("pools.json");
    SDKManager::LoadSettings();
    // The hub outlives scene loads: a second game scene finds the first one's.
    SDKManager::Of(world);

    GameObject& templates = world.CreateGameObject("PrefabManager");
    templates.AddComponent<PrefabManager>().LoadCatalogue(catalogue);

    GameObject& pooler = world.CreateGameObject("ObjectPooler");
    pooler.AddComponent<ObjectPooler>().PooledObjects = ObjectPooler::LoadPoolList(pools);

    ProcessTables() = std::move(config);
    GameObject& catalogueGo = world.CreateGameObject("Catalogue");
    catalogueGo.AddComponent<Catalogue>().tables = &ProcessTables();
    GameObject& data = world.CreateGameObject("DataManager");
    data.AddComponent<DataManager>();

    GameObject& sounds = world.CreateGameObject("SoundManager");
    sounds.AddComponent<AudioSource>().group = SoundGroup::Interface;  // the interface slider
    sounds.AddComponent<SoundManager>().AssignClipsFromLibrary();
}

}  // namespace td
