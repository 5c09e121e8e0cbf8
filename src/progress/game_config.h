// The configuration records: per-level stats and upgrade costs of every car and gun, and the
// enumerations the profile and the screens share.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/json_data.h"

namespace td {

enum class CarType { Moderate = 0, Agile = 1, Meat = 2 };
enum class GunType { MachineGun = 0, Gatling = 1, Rocket = 2, Cannon = 3 };
enum TreasureBoxType { TypeNull = 0, TypeGreen = 1, TypePurple = 2, TypeOrange = 3 };

// How the level tables' numbers become the game's: a car's top speed and mass, a gun's range,
// volley interval, damage per bullet and bullet speed.
inline constexpr float kTopSpeedPerLevelSpeed = 30.f;
inline constexpr float kMassPerLevelWeight = 10.f;
inline constexpr float kRangePerLevelRange = 20.f;
inline constexpr float kVolleySecondsAtAttackSpeed1 = 0.5f;  // interval = this / attack speed
inline constexpr float kBulletsPerAttackPower = 3.f;         // damage per bullet = power / this
inline constexpr float kBulletSpeedPerLevelSpeed = 10.f;

// What the garage and the reward cards call a car class.
const char* CarTypeDisplayName(CarType type);

// One level of a car: its stats and the chips the next level costs.
struct CarLevelDataConfigItem {
    int levelId = 0;
    float level_health = 0.f;
    float level_weight = 0.f;
    float level_speed = 0.f;
    float level_upgrade_cost_ticket = 0.f;
};

// One level of a gun: its stats and the gold the next level costs.
struct GunLevelDataConfigItem {
    int levelId = 0;
    float level_attack_power = 0.f;
    float level_attack_speed = 0.f;
    float level_bullet_speed = 0.f;
    float level_bullet_range = 0.f;
    int level_upgrade_coincost = 0;
};

// One catalogue item's level table, a car's or a gun's: its id ("001" …), its kind and one
// entry per level (0 … 10).
template <typename Kind, typename Level>
struct LevelTable {
    std::string id;
    Kind type{};
    std::vector<Level> levels;

    // The entry of `level`; a level past the end uses the last entry, one below 0 the first.
    // nullptr when the table is empty.
    const Level* At(int level) const {
        if (levels.empty()) return nullptr;
        return &levels[size_t(std::clamp(level, 0, int(levels.size()) - 1))];
    }
};

using CarDataConfigItem = LevelTable<CarType, CarLevelDataConfigItem>;
using GunDataConfigItem = LevelTable<GunType, GunLevelDataConfigItem>;

// The position an id names ("003" is the third, whatever the entry's own id says); -1 for text
// that is no whole number.
int CatalogueIndexOf(const std::string& id);

// Every item's level table of one kind, found by position.
template <typename Item>
struct LevelTables {
    std::vector<Item> items;

    // nullptr when the id is outside the list.
    const Item* Find(const std::string& id) const {
        const int at = CatalogueIndexOf(id);
        return at >= 0 && at < int(items.size()) ? &items[size_t(at)] : nullptr;
    }
};

using CarDataConfig = LevelTables<CarDataConfigItem>;
using GunDataConfig = LevelTables<GunDataConfigItem>;

// The closing phase: a match still running this long after "GO" turns to sudden death, in which
// no more pickups come and damage doubles every `damageDoublingSeconds`.
struct SuddenDeathConfig {
    float startSeconds = 120.f;
    float damageDoublingSeconds = 30.f;
};

struct GameConfig {
    // Entries per item: levels 0 … 10.
    static constexpr int kLevelEntries = 11;

    CarDataConfig carDataConfig;
    GunDataConfig gunDataConfig;
    SuddenDeathConfig suddenDeath;

    // Reads and checks a level-table file; a problem throws a DataError naming file and field.
    static GameConfig Load(const DataNode& root);
    // data/game_config.json.
    static GameConfig LoadFile();
};

}  // namespace td
