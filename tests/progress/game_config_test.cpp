// The level tables file: the shipped one is sound, broken ones are named by file and field.
#include <gtest/gtest.h>

#include <set>

#include "progress/game_config.h"
#include "services/prefab_manager.h"
#include "support/headless_world.h"

namespace td {
namespace {

// Loads the shipped level tables and checks their size and bar ranges, then feeds the loader small
// hand-built tables that each hold a single mistake. The first test goes through
// GameConfig::LoadFile, the second through DataNode::Parse and GameConfig::Load, so the broken
// texts never touch the disk. A broken table has to end in a DataError whose text matches in full,
// so rewording a message in the loader means changing it here as well.
TEST(GameConfig, ShippedTablesCoverTheCatalogueWithinTheBarRanges) {
    testing::HeadlessWorld hw;
    GameConfig config = GameConfig::LoadFile();
    ASSERT_EQ(config.carDataConfig.items.size(), 9u);
    ASSERT_EQ(config.gunDataConfig.items.size(), 4u);
    std::set<CarType> classes;
    for (const auto& car : config.carDataConfig.items) {
        classes.insert(car.type);
        float lastHealth = 0;
        for (const auto& row : car.levels) {
            EXPECT_GE(row.level_health, 300.f) << car.id;
            EXPECT_LE(row.level_health, 1500.f) << car.id;
            EXPECT_GE(row.level_speed, 0.8f) << car.id;
            EXPECT_LE(row.level_speed, 1.5f) << car.id;
            // Health may stay level or rise from one row to the next, but not fall. lastHealth
            // starts again at 0 for every car, so the first row always passes this check and cars
            // are not compared with one another.
            EXPECT_GE(row.level_health, lastHealth) << car.id;
            lastHealth = row.level_health;
        }
    }
    EXPECT_EQ(classes.size(), 3u);
    EXPECT_STREQ(CarTypeDisplayName(CarType::Agile), "Agility");
    EXPECT_FLOAT_EQ(config.suddenDeath.startSeconds, 120.f);
    EXPECT_FLOAT_EQ(config.suddenDeath.damageDoublingSeconds, 30.f);
}

TEST(GameConfig, BrokenTablesNameFileAndField) {
    testing::HeadlessWorld hw;
    // Repeats one row n times as a JSON array: levels(2, row) gives [row,row]. A sound table has
    // 11 rows, so 10 and 12 give the two wrong lengths.
    auto levels = [](int n, const std::string& row) {
        std::string s = "[";
        for (int i = 0; i < n; ++i) s += (i ? "," : "") + row;
        return s + "]";
    };
    const std::string car = R"({"level_health":400,"level_weight":150,"level_speed":1,"level_upgrade_cost_ticket":2})";
    const std::string gun =
        R"({"level_attack_power":30,"level_attack_speed":2,"level_bullet_speed":4,"level_bullet_range":1.5,"level_upgrade_coincost":100})";
    // Differs from gun in one value, the attack speed of 0, so the error can only come from that
    // field.
    const std::string badGun =
        R"({"level_attack_power":30,"level_attack_speed":0,"level_bullet_speed":4,"level_bullet_range":1.5,"level_upgrade_coincost":100})";
    auto file = [&](const std::string& carId, const std::string& carLevels, const std::string& gunLevels) {
        return R"({"cars":[{"carId":")" + carId + R"(","carType":"Meat","carLevelData":)" + carLevels +
               R"(}],"guns":[{"gunId":"001","gunType":"Rocket","gunLevelData":)" + gunLevels + "}]}";
    };
    struct Bad {
        std::string text;
        std::string message;
    };
    // The third text joins one good row to ten bad ones. substr(1) drops the opening bracket of
    // the second array, which leaves 11 rows with the first bad one at index 1. insert(1, ...)
    // puts the suddenDeath object just after the opening brace.
    for (const Bad& bad : std::vector<Bad>{
             {file("001", levels(10, car), levels(11, gun)),
              "game_config.json: cars[0].carLevelData: has 10 entries, expected 11 (levels 0 to 10)"},
             {file("001", levels(11, car), levels(12, gun)),
              "game_config.json: guns[0].gunLevelData: has 12 entries, expected 11 (levels 0 to 10)"},
             {file("001", levels(11, car), "[" + gun + "," + levels(10, badGun).substr(1)),
              "game_config.json: guns[0].gunLevelData[1].level_attack_speed: must be greater than 0"},
             {file("002", levels(11, car), levels(11, gun)),
              R"(game_config.json: cars[0].carId: is "002", expected "001" (ids run from "001" without gaps))"},
             {R"({"cars":[],"guns":[]})", "game_config.json: cars: must list at least one car"},
             {file("001", levels(11, car), levels(11, gun)).insert(1, R"("suddenDeath":{"startSeconds":0},)"),
              "game_config.json: suddenDeath.startSeconds: expected 10 … 3600 seconds"},
             {file("001", levels(11, car), levels(11, gun)).insert(1, R"("suddenDeath":{"damageDoublingSeconds":-5},)"),
              "game_config.json: suddenDeath.damageDoublingSeconds: expected 1 … 3600 seconds"},
         }) {
        try {
            GameConfig::Load(DataNode::Parse(bad.text, "game_config.json"));
            // Reached when Load accepts the broken text. It records a failure without leaving the
            // loop, so the remaining texts are still tried.
            ADD_FAILURE() << bad.message;
        } catch (const DataError& e) {
            EXPECT_EQ(e.what(), bad.message);
        }
    }
}

}  // namespace
}  // namespace td
