// Puts the computer-driven opponents into a match and takes them out again: nine cars of random
// models with consecutive names, their game ids, spawn points, arrow colours, match records and
// first targets. It keeps the list of opponents still alive, which the death handling shrinks
// and the drivers scan to find each other.
#pragma once

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/service_ref.h"
#include "engine/core/wiring.h"
#include "vehicles/car_death_links.h"

namespace td {

class CarAIControl;
class CarController;
class PrefabManager;

class CarAIManager : public Behaviour, public OpponentRoster {
public:

    // Opponents per match; no more than the palette has colours.
    static constexpr int kDefaultMaxNums = 9;
    int carAIMaxNums = kDefaultMaxNums;
    std::vector<Ref<CarAIControl>> playerAIs;
    std::vector<std::string> gameCarRankId;
    // Off-screen arrow colours by creation order (scene data).
    std::vector<Color> arrowPalette;

    void Wire() override;
    void Awake() override;
    void OnDestroy() override;

    void InitAICar();
    void ResetAICars();
    // Opponents whose navigation target is the player's car.
    int NavigatePlayerNum() const;

    // What the death handling asks of the opponents.
    int AliveCount() const override { return int(playerAIs.size()); }
    CarController* AliveCar(int index) const override;
    void RemoveAlive(const CarController& car) override;
    std::vector<std::string>& RankIds() override { return gameCarRankId; }
    void DestroyDriver(CarController& car) override;

private:
    Required<PrefabManager> templates_;
};

}  // namespace td
