/*
 * Turns the JSON game configuration into checked car and gun level tables plus the sudden-death
 * timing. LoadFile hands the file's root to Load, which runs LoadTables once for cars and once for
 * guns, each time with a lambda that reads that kind's own fields. The small helpers stop at the
 * first bad value through DataNode::Fail, so a config is returned only when its checks have
 * passed. Ids must run in order from "001", which makes an item's position its id minus one;
 * CatalogueIndexOf relies on that to find items without searching.
 */
#include "progress/game_config.h"

#include <charconv>
#include <string_view>

#include "engine/core/log.h"

namespace td {

const char* CarTypeDisplayName(CarType type) {
    switch (type) {
        case CarType::Moderate: return "Common";
        case CarType::Agile: return "Agility";
        case CarType::Meat: return "Muscle";
    }
    // Reached only for a value outside the enumerators, such as a cast integer; it gets the
    // Moderate name.
    return "Common";
}

namespace {

// The index counts from 0 and the id from 1: index 0 gives "001", index 11 gives "012". Padding
// stops at three digits, so index 999 gives "1000".
std::string IdOf(size_t index) {
    std::string s = std::to_string(index + 1);
    while (s.size() < 3) s.insert(s.begin(), '0');
    return s;
}

// A gap, a duplicate and a swapped pair all fail here, since the entry at index 1 must be exactly
// "002". Lookup by position depends on this.
void CheckId(const DataNode& node, size_t index) {
    std::string id = node.String();
    std::string want = IdOf(index);
    if (id != want) node.Fail("is \"" + id + "\", expected \"" + want + "\" (ids run from \"001\" without gaps)");
}

void CheckLevels(const DataNode& list) {
    if (!list.IsArray()) list.Fail("expected an array of level entries");
    if (list.Size() != size_t(GameConfig::kLevelEntries))
        list.Fail(Concat("has ", list.Size(), " entries, expected ", GameConfig::kLevelEntries, " (levels 0 to 10)"));
}

float Positive(const DataNode& node) {
    float v = node.Float();
    // Written as a negated comparison so that a NaN, for which every ordering test is false, fails
    // as well.
    if (!(v > 0.f)) node.Fail("must be greater than 0");
    return v;
}

float NotNegative(const DataNode& node) {
    float v = node.Float();
    if (!(v >= 0.f)) node.Fail("must not be negative");
    return v;
}

// The result is the position of the matching name cast to Enum, so `names` must follow the
// enumerators' order from 0: "Gatlin" stands at position 1 and becomes GunType::Gatling.
template <typename Enum>
Enum EnumOf(const DataNode& node, std::initializer_list<const char*> names) {
    std::string s = node.String();
    int i = 0;
    std::string all;
    for (const char* n : names) {
        if (s == n) return Enum(i);
        all += (i ? ", " : "") + std::string(n);
        ++i;
    }
    node.Fail("is \"" + s + "\", expected one of " + all);
}

// One kind's level tables from `list`: ids "001" … without gaps, a kind from `kinds`, and
// exactly kLevelEntries levels, each read by `readLevel`.
template <typename Item, typename ReadLevel>
void LoadTables(const DataNode& list, const char* what, const char* idKey, const char* typeKey,
                std::initializer_list<const char*> kinds, const char* levelsKey, ReadLevel readLevel,
                LevelTables<Item>& out) {
    if (list.Size() == 0) list.Fail(Concat("must list at least one ", what));
    using Kind = decltype(Item::type);
    using Level = typename decltype(Item::levels)::value_type;
    for (size_t i = 0; i < list.Size(); ++i) {
        DataNode entry = list[i];
        Item item;
        CheckId(entry[idKey], i);
        item.id = entry[idKey].String();
        item.type = EnumOf<Kind>(entry[typeKey], kinds);
        DataNode levels = entry[levelsKey];
        CheckLevels(levels);
        for (size_t l = 0; l < levels.Size(); ++l) {
            DataNode e = levels[l];
            Level row;
            // The row's own index is the default for levelId. LevelTable::At picks rows by
            // position, not by this field.
            row.levelId = e["levelId"].Int(int(l));
            readLevel(e, row);
            item.levels.push_back(row);
        }
        out.items.push_back(std::move(item));
    }
}

}  // namespace

// Trims blanks and one leading plus, then takes the number less one: " +003 " gives 2. "0" gives
// -1 and "-2" gives -3, so callers must test for below 0, not just for -1.
int CatalogueIndexOf(const std::string& id) {
    std::string_view s = id;
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    // std::from_chars accepts a minus but no plus sign, so the plus is removed by hand.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    int n = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    // The end check refuses trailing text such as "3x"; a number too large for int comes back as
    // an error in `ec`.
    return !s.empty() && ec == std::errc() && end == s.data() + s.size() ? n - 1 : -1;
}

GameConfig GameConfig::Load(const DataNode& root) {
    GameConfig config;
    LoadTables(root["cars"], "car", "carId", "carType", {"Moderate", "Agile", "Meat"}, "carLevelData",
               [](const DataNode& e, CarLevelDataConfigItem& row) {
                   row.level_health = Positive(e["level_health"]);
                   row.level_weight = Positive(e["level_weight"]);
                   row.level_speed = Positive(e["level_speed"]);
                   row.level_upgrade_cost_ticket = NotNegative(e["level_upgrade_cost_ticket"]);
               },
               config.carDataConfig);
    LoadTables(root["guns"], "gun", "gunId", "gunType", {"MachineGun", "Gatlin", "Rocket", "Cannon"}, "gunLevelData",
               [](const DataNode& e, GunLevelDataConfigItem& row) {
                   row.level_attack_power = NotNegative(e["level_attack_power"]);
                   row.level_attack_speed = Positive(e["level_attack_speed"]);
                   row.level_bullet_speed = Positive(e["level_bullet_speed"]);
                   row.level_bullet_range = Positive(e["level_bullet_range"]);
                   // A whole number, so it is checked here instead of through NotNegative, which
                   // works in floats.
                   row.level_upgrade_coincost = e["level_upgrade_coincost"].Int();
                   if (row.level_upgrade_coincost < 0) e["level_upgrade_coincost"].Fail("must not be negative");
               },
               config.gunDataConfig);
    // The block is optional, and so is each field: the current value is passed as the fallback,
    // which leaves 120 and 30 seconds in place.
    if (DataNode phase = root["suddenDeath"]; phase.Exists()) {
        DataNode start = phase["startSeconds"], doubling = phase["damageDoublingSeconds"];
        config.suddenDeath.startSeconds = start.Float(config.suddenDeath.startSeconds);
        config.suddenDeath.damageDoublingSeconds = doubling.Float(config.suddenDeath.damageDoublingSeconds);
        if (!(config.suddenDeath.startSeconds >= 10.f && config.suddenDeath.startSeconds <= 3600.f))
            start.Fail("expected 10 … 3600 seconds");
        if (!(config.suddenDeath.damageDoublingSeconds >= 1.f && config.suddenDeath.damageDoublingSeconds <= 3600.f))
            doubling.Fail("expected 1 … 3600 seconds");
    }
    return config;
}

GameConfig GameConfig::LoadFile() { return Load(DataFiles::Load("game_config.json")); }

}  // namespace td
