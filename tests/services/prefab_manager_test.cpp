// The template lookup: first match by id, the first entry as fallback, and the catalogue file.
#include <gtest/gtest.h>

#include "services/prefab_manager.h"
#include "support/headless_world.h"

namespace td {
namespace {

using testing::HeadlessWorld;

// Carries no behaviour of its own; it gives the typed lookup GetWeaponObj<Marker> a component to
// find on the built object.
struct Marker : Behaviour {};

// The template's name is what the tests read back from an instance to tell which entry was chosen.
// The height of 2 is not a default, so finding it on the instance shows that the template's
// position was applied. Call this after HeadlessWorld is constructed, because its engine reset
// clears the registry.
void RegisterNamed(const std::string& name) {
    Prefab p;
    p.name = name;
    p.position = Vector3(0.f, 2.f, 0.f);
    p.build = [](GameObject& root) { root.AddComponent<Marker>(); };
    Prefabs::Register(std::move(p));
}

TEST(PrefabManager, FirstMatchingIdWinsAndUnknownIdsFallBackToTheFirstEntry) {
    HeadlessWorld hw;
    for (const char* n : {"GunA", "GunB", "GunC", "CarA", "AIA", "Health"}) RegisterNamed(n);
    PrefabManager* pm = nullptr;
    hw.BuildScene([&](World& w) { pm = &w.CreateGameObject("Templates").AddComponent<PrefabManager>(); });
    EXPECT_EQ(World::Current()->GetService<PrefabManager>(), pm);
    // Id "002" is listed twice on purpose: GunB comes first and must hide GunC. GunA, at index 0,
    // is the fallback.
    pm->weaponPrefabs = {{"001", "", true, "GunA"}, {"002", "", false, "GunB"}, {"002", "", false, "GunC"}};
    pm->playerPrefabs = {{"001", "", true, "CarA"}};
    pm->playerAIPrefabs = {{"001", "AIA"}};
    pm->healthBarPrefab = "Health";

    struct Case {
        std::string id;
        std::string made;
    };
    // "002" matches two entries and gives the earlier one, GunB. "009", "Gun002" and the empty id
    // equal no entry and give GunA; "Gun002" shows that an id which merely ends in a listed one
    // does not count as a match.
    for (const Case& c : {Case{"002", "GunB"}, Case{"001", "GunA"}, Case{"009", "GunA"}, Case{"Gun002", "GunA"},
                          Case{"", "GunA"}}) {
        GameObject* go = pm->GetWeaponObj(c.id);
        ASSERT_NE(go, nullptr) << c.id;
        EXPECT_EQ(go->name(), c.made) << c.id;
        EXPECT_EQ(go->transform().parent(), nullptr);
        EXPECT_FLOAT_EQ(go->transform().position().y, 2.f);
    }
    EXPECT_NE(pm->GetWeaponObj<Marker>("003"), nullptr);
    EXPECT_EQ(pm->GetPlayerObj("005")->name(), "CarA");
    EXPECT_EQ(pm->GetPlayerAIObj("001")->name(), "AIA");
    EXPECT_EQ(pm->GetHealthBarObject()->name(), "Health");
    // Every call is a fresh instance.
    EXPECT_NE(pm->GetHealthBarObject(), pm->GetHealthBarObject());

    Debug::Capture log;
    // The fallback covers unknown ids only. A template name that was never registered gives null
    // and an error in the log.
    pm->healthBarPrefab = "NotThere";
    EXPECT_EQ(pm->GetHealthBarObject(), nullptr);
    EXPECT_TRUE(log.Contains("Template NotThere is not registered", LogLevel::Error));
}

TEST(PrefabManager, CatalogueFileIsCheckedOnLoad) {
    HeadlessWorld hw;
    PrefabManager& pmHolder = hw.Create("Templates").AddComponent<PrefabManager>();
    pmHolder.LoadCatalogue(DataFiles::Load("catalogue.json"));
    ASSERT_EQ(pmHolder.playerPrefabs.size(), 9u);
    ASSERT_EQ(pmHolder.playerAIPrefabs.size(), 9u);
    ASSERT_EQ(pmHolder.weaponPrefabs.size(), 4u);
    for (size_t i = 0; i < pmHolder.playerPrefabs.size(); ++i) {
        // Ids count from one while the index counts from zero, so entry 0 is compared with
        // CatalogueId(1).
        EXPECT_EQ(pmHolder.playerPrefabs[i].id, CatalogueId(int(i) + 1));
        EXPECT_EQ(pmHolder.playerPrefabs[i].unlocked, i == 0);
    }
    for (size_t i = 0; i < pmHolder.weaponPrefabs.size(); ++i) EXPECT_EQ(pmHolder.weaponPrefabs[i].unlocked, i == 0);

    // Valid sections shared by the broken texts below, so each text has a single fault and the
    // message can only be about that one.
    const std::string ai = R"("aiCars":[{"id":"001","template":"A"}],"bloodUI":"B")";
    const std::string gun = R"("guns":[{"id":"001","template":"G"}])";
    struct Bad {
        std::string text;
        std::string message;
    };
    // Each message names the file, then the path to the faulty value. With ids "001" and "003",
    // the entry at index 1 is reported because position 1 calls for "002".
    for (const Bad& bad : {
             Bad{R"({"cars":[],)" + gun + "," + ai + "}", "catalogue.json: cars: must list at least one entry"},
             Bad{R"({"cars":[{"id":"002","template":"C"}],)" + gun + "," + ai + "}",
                 R"(catalogue.json: cars[0].id: is "002", expected "001" (ids run from "001" without gaps))"},
             Bad{R"({"cars":[{"id":"001","template":"C"},{"id":"003","template":"C"}],)" + gun + "," + ai + "}",
                 R"(catalogue.json: cars[1].id: is "003", expected "002" (ids run from "001" without gaps))"},
             Bad{R"({"cars":[{"id":"001","template":""}],)" + gun + "," + ai + "}",
                 "catalogue.json: cars[0].template: must name a template"},
             Bad{R"({"cars":[{"id":"001","template":"C"}],"guns":[],)" + ai + "}",
                 "catalogue.json: guns: must list at least one entry"},
         }) {
        try {
            // A load that does not throw reaches ADD_FAILURE, which prints the text that was
            // wrongly accepted.
            pmHolder.LoadCatalogue(DataNode::Parse(bad.text, "catalogue.json"));
            ADD_FAILURE() << bad.text;
        } catch (const DataError& e) {
            EXPECT_EQ(e.what(), bad.message);
        }
    }
    // A failed load leaves the lists as they were.
    EXPECT_EQ(pmHolder.playerPrefabs.size(), 9u);
}

}  // namespace
}  // namespace td
