// What a car's death handling needs from classes that live elsewhere: the match's referee (the
// podium, the player's rank, the end of the match) and the opponent manager (computer cars still
// alive, the podium order). Each is registered with its world under this interface while it lives
// (`world.SetService<OpponentRoster>(this)`), where a car finds it (`Find<OpponentRoster>(*this)`).
// Everything else hears a death through `CarHealth::died`.
#pragma once

#include <string>
#include <vector>

#include "engine/core/wiring.h"

namespace td {

class CarController;

class DeathReferee {
public:
    virtual ~DeathReferee() = default;

    // `car` has just been marked dead, its kill credited: the podium, the opponents still alive,
    // the player's rank and the end of the match follow from it.
    virtual void CarDestroyed(CarController& car) = 0;
};

class OpponentRoster {
public:
    virtual ~OpponentRoster() = default;

    // Computer cars still alive, in creation order.
    virtual int AliveCount() const = 0;
    virtual CarController* AliveCar(int index) const = 0;
    // Takes a dead computer car out of the alive list.
    virtual void RemoveAlive(const CarController& car) = 0;
    // Game ids of computer cars in podium order, filled by the death handling.
    virtual std::vector<std::string>& RankIds() = 0;
    // The computer car's own clean-up before its removal (its off-screen arrow).
    virtual void DestroyDriver(CarController& car) = 0;
};

}  // namespace td
