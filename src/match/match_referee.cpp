/*
 * Turns a car's death into changes to the alive list, the podium ids and the player's rank, and
 * calls GamePreOver when that death decides the match.
 */
#include "match/match_referee.h"

#include <string>
#include <vector>

#include "match/game_manager.h"
#include "vehicles/car_controller.h"

namespace td {

namespace {

std::string AliveId(const OpponentRoster& roster, int index) {
    const CarController* car = roster.AliveCar(index);
    return car ? car->carGameId : std::string();
}

}  // namespace

void MatchReferee::CarDestroyed(CarController& car) {
    OpponentRoster* roster = Find<OpponentRoster>(match_);
    const bool matchOver = match_.match.mGameState == E_GameState::OverGame;

    if (car.isAI) {
        // The last two computer cars take the podium places behind the winner as they fall.
        if (roster && !matchOver && roster->AliveCount() <= 2) roster->RankIds().push_back(car.carGameId);
        // Comes after the count above, which therefore includes this car: the first of the last
        // two is pushed at 2, the second at 1.
        if (roster) roster->RemoveAlive(car);
        if (roster && roster->AliveCount() == 0 && !matchOver) {
            match_.match.playerInGameRank = 1;
            match_.GamePreOver(true);
        }
        return;
    }
    if (matchOver) return;
    const int left = roster ? roster->AliveCount() : 0;
    // Three computer cars still alive make the player fourth.
    match_.match.playerInGameRank = left + 1;
    match_.GamePreOver(false);
    if (roster && left == 2) {
        std::vector<std::string>& rank = roster->RankIds();
        rank.clear();
        rank.push_back(AliveId(*roster, 0));
        rank.push_back(AliveId(*roster, 1));
    } else if (roster && left == 1) {
        // A car that fell at a count of 2 is already in the list, so nothing is cleared here.
        roster->RankIds().push_back(AliveId(*roster, 0));
    }
}

}  // namespace td
