// The game's read-only data: the cars' and guns' level tables, the player-level ladder and its
// titles, the box odds, the computer cars' names and models, and the draws of a box's cards.
// Nothing here is stored; what the player owns is the profile's (data_manager.h).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/wiring.h"
#include "progress/game_config.h"

namespace td {

// One card of an opened box: chips for one car.
struct TreasureResultData {
    std::string carChipId = "001";
    int carChipNum = 0;
};

class Catalogue : public Behaviour {
public:
    // The level tables, assigned by the scene.
    const GameConfig* tables = nullptr;

    static constexpr int MaxCarLevel = 10;
    static constexpr int MaxGunLevel = 10;
    static constexpr float MaxUICarPower = 1500.f;
    static constexpr float MaxUICarSpeed = 1.5f;
    static constexpr int PlayerLevelMax = 16;
    static constexpr std::array<int, 15> PlayerLevelExp = {0,   50,  100, 150,  250,  350,  450, 550,
                                                           650, 750, 1000, 1200, 1400, 1600, 1800};
    static constexpr std::array<const char*, 8> PlayerLevelName = {"Amateur", "Challenger", "Rookie", "Pro",
                                                                   "Elite",   "Star",       "Master", "G.O.A.T"};
    // Green, purple and orange box odds by player level (level 1 first).
    static constexpr std::array<std::array<float, 3>, 16> TreasureRandRate = {{
        {0.9f, 0.1f, 0.f},    {0.85f, 0.15f, 0.f},  {0.8f, 0.2f, 0.f},    {0.75f, 0.2f, 0.05f},
        {0.7f, 0.2f, 0.1f},   {0.65f, 0.25f, 0.1f}, {0.6f, 0.3f, 0.1f},   {0.55f, 0.3f, 0.15f},
        {0.5f, 0.35f, 0.15f}, {0.5f, 0.35f, 0.15f}, {0.45f, 0.4f, 0.15f}, {0.45f, 0.4f, 0.15f},
        {0.35f, 0.5f, 0.15f}, {0.3f, 0.5f, 0.2f},   {0.3f, 0.5f, 0.2f},   {0.2f, 0.6f, 0.2f}}};
    static constexpr std::array<const char*, 9> CarAIPrefabID = {"001", "002", "003", "004", "005",
                                                                 "006", "007", "008", "009"};
    static constexpr std::array<const char*, 15> CarAIRandomNames = {
        "Muriel",  "Castro", "Murdock", "Glmlaoda", "Wesley",   "Yolanda",  "Sweety", "Jerome",
        "Magical", "Annabelle", "Melissa", "Vampire", "Princess", "Chistian", "Ironman"};

    void Awake() override;
    void OnDestroy() override;

    // Tables read with the index kept inside them: a level past the end uses the last entry.
    static int PlayerLevelExpFor(int level);           // experience level `level` needs to rise
    static const char* PlayerLevelNameFor(int level);  // title and badge sprite of `level`
    // Green, purple and orange odds of a player level.
    static std::array<float, 3> GetTreasureRandRateByLevel(int level);

    // Position lookups: "003" is the third entry whatever its own id field says. nullptr when
    // the id is outside the tables (or there are none); a level past the end of a level list
    // uses its last entry.
    const CarDataConfigItem* GetCarData(const std::string& id) const;
    const CarLevelDataConfigItem* GetCarLevelData(const std::string& id, int level) const;
    const GunDataConfigItem* GetGunData(const std::string& id) const;
    const GunLevelDataConfigItem* GetGunLevelData(const std::string& id, int level) const;
    // The closing phase's timing (its defaults before any tables).
    SuddenDeathConfig suddenDeath() const { return tables ? tables->suddenDeath : SuddenDeathConfig{}; }

    // The cards of a box: 2, 3 or 5 distinct cars, chips under a ceiling drawn once per box.
    // Empty for any other type.
    static std::vector<TreasureResultData> RandTreasuresBox(TreasureBoxType type);
    // `count` distinct ids from CarAIPrefabID in the order drawn; empty when the pool is smaller.
    static std::vector<std::string> RandomCarsFromPool(int count);
};

}  // namespace td
