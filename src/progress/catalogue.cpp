/*
 * Answers lookups in the level tables and draws the cards of a treasure box. The instance
 * registers itself on Awake and withdraws on OnDestroy; its car and gun lookups go through
 * `tables` and give nullptr while that is unset. The ladder reads and the draws are static and
 * need no instance. RandTreasuresBox takes its distinct cars from RandomCarsFromPool, then draws
 * chips for each.
 */
#include "progress/catalogue.h"

#include <algorithm>

namespace td {

// A service of its world: parts take it with Find or Require.
void Catalogue::Awake() { Register(*this); }

void Catalogue::OnDestroy() { Unregister(*this); }

int Catalogue::PlayerLevelExpFor(int level) {
    // The level itself is the index here, so entry 0 is never read: level 1 gives 50, and level 14
    // and above give 1800.
    return PlayerLevelExp[size_t(std::clamp(level, 1, int(PlayerLevelExp.size()) - 1))];
}

const char* Catalogue::PlayerLevelNameFor(int level) {
    // Here level 1 is index 0, and level 8 and above share the last title.
    return PlayerLevelName[size_t(std::clamp(level, 1, int(PlayerLevelName.size())) - 1)];
}

const CarDataConfigItem* Catalogue::GetCarData(const std::string& id) const {
    return tables ? tables->carDataConfig.Find(id) : nullptr;
}

const CarLevelDataConfigItem* Catalogue::GetCarLevelData(const std::string& id, int level) const {
    const CarDataConfigItem* car = GetCarData(id);
    return car ? car->At(level) : nullptr;
}

const GunDataConfigItem* Catalogue::GetGunData(const std::string& id) const {
    return tables ? tables->gunDataConfig.Find(id) : nullptr;
}

const GunLevelDataConfigItem* Catalogue::GetGunLevelData(const std::string& id, int level) const {
    const GunDataConfigItem* gun = GetGunData(id);
    return gun ? gun->At(level) : nullptr;
}

std::array<float, 3> Catalogue::GetTreasureRandRateByLevel(int level) {
    return TreasureRandRate[size_t(std::clamp(level, 1, int(TreasureRandRate.size())) - 1)];
}

std::vector<TreasureResultData> Catalogue::RandTreasuresBox(TreasureBoxType type) {
    int cards = 0, ceiling = 0;
    switch (type) {
        case TypeGreen: cards = 2, ceiling = Random::Range(2, 6); break;
        case TypePurple: cards = 3, ceiling = Random::Range(6, 11); break;
        case TypeOrange: cards = 5, ceiling = Random::Range(10, 25); break;
        default: return {};
    }
    std::vector<std::string> ids = RandomCarsFromPool(cards);
    std::vector<TreasureResultData> result;
    // The card count is also the lower bound for chips: a purple box draws from 3 towards its
    // ceiling for each car.
    for (size_t i = 0; i < ids.size(); ++i) result.push_back({ids[i], Random::Range(cards, ceiling)});
    return result;
}

std::vector<std::string> Catalogue::RandomCarsFromPool(int count) {
    const int poolSize = int(CarAIPrefabID.size());
    std::vector<std::string> result;
    // With fewer ids than asked for, the loop below would never fill the result.
    if (poolSize < count || count <= 0) return result;
    int k = Random::Range(0, poolSize);
    int step = 1;
    // A random walk over the pool that turns sequential after one lap, so it always ends.
    while (int(result.size()) < count) {
        std::string id = CarAIPrefabID[size_t(k)];
        if (std::find(result.begin(), result.end(), id) == result.end()) result.push_back(id);
        // With nine ids the first nine moves are random; from the tenth on the index moves by one,
        // so every id still missing is met within a lap.
        k += step > poolSize ? 1 : Random::Range(1, 5);
        k %= poolSize;
        ++step;
    }
    return result;
}

}  // namespace td
