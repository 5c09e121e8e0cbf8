// The match's rules as cars die: the podium order of the last computer cars, the player's rank,
// and the end of the match (won when the last computer car falls, lost when the player's does).
// A match ends once: deaths after the end leave rank and podium as the first ending left them.
#pragma once

#include "vehicles/car_death_links.h"

namespace td {

class GameManager;

class MatchReferee : public DeathReferee {
public:
    explicit MatchReferee(GameManager& match) : match_(match) {}

    void CarDestroyed(CarController& car) override;

private:
    GameManager& match_;
};

}  // namespace td
