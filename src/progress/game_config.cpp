#include "progress/game_config.h"

#include "engine/core/log.h"

namespace td {

const char* CarTypeDisplayName(CarType type) {
    switch (type) {
        case CarType::Moderate: return "Common";
        case CarType::Agile: return "Agility";
        case CarType::Meat: return "Muscle";
    }
    return "Common";
}

namespace {

std::string IdOf(size_t index) {
    std::string s = std::to_string(index + 1);
    while (s.size() < 3) s.insert(s.begin(), '0');
    return s;
}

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
    if (!(v > 0.f)) node.Fail("must be greater than 0");
    return v;
}

float NotNegative(const DataNode& node) {
    float v = node.Float();
    if (!(v >= 0.f)) node.Fail("must not be negative");
    return v;
}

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

}  // namespace

GameConfig GameConfig::Load(const DataNode& root) {
    GameConfig config;
    DataNode cars = root["cars"];
    if (cars.Size() == 0) cars.Fail("must list at least one car");
    for (size_t i = 0; i < cars.Size(); ++i) {
        DataNode car = cars[i];
        CarDataConfigItem item;
        CheckId(car["carId"], i);
        item.carId = car["carId"].String();
        item.carType = EnumOf<CarType>(car["carType"], {"Moderate", "Agile", "Meat"});
        DataNode levels = car["carLevelData"];
        CheckLevels(levels);
        for (size_t l = 0; l < levels.Size(); ++l) {
            DataNode e = levels[l];
            CarLevelDataConfigItem row;
            row.levelId = e["levelId"].Int(int(l));
            row.level_health = Positive(e["level_health"]);
            row.level_weight = Positive(e["level_weight"]);
            row.level_speed = Positive(e["level_speed"]);
            row.level_upgrade_cost_ticket = NotNegative(e["level_upgrade_cost_ticket"]);
            item.carLevelData.push_back(row);
        }
        config.carDataConfig.bundles.push_back(std::move(item));
    }
    DataNode guns = root["guns"];
    if (guns.Size() == 0) guns.Fail("must list at least one gun");
    for (size_t i = 0; i < guns.Size(); ++i) {
        DataNode gun = guns[i];
        GunDataConfigItem item;
        CheckId(gun["gunId"], i);
        item.gunId = gun["gunId"].String();
        item.gunType = EnumOf<GunType>(gun["gunType"], {"MachineGun", "Gatlin", "Rocket", "Cannon"});
        DataNode levels = gun["gunLevelData"];
        CheckLevels(levels);
        for (size_t l = 0; l < levels.Size(); ++l) {
            DataNode e = levels[l];
            GunLevelDataConfigItem row;
            row.levelId = e["levelId"].Int(int(l));
            row.level_attack_power = NotNegative(e["level_attack_power"]);
            row.level_attack_speed = Positive(e["level_attack_speed"]);
            row.level_bullet_speed = Positive(e["level_bullet_speed"]);
            row.level_bullet_range = Positive(e["level_bullet_range"]);
            row.level_upgrade_coincost = e["level_upgrade_coincost"].Int();
            if (row.level_upgrade_coincost < 0) e["level_upgrade_coincost"].Fail("must not be negative");
            item.gunLevelData.push_back(row);
        }
        config.gunDataConfig.bundles.push_back(std::move(item));
    }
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
