// The match manager: start-up, the match state machine, match start, countdown, settlement, end
// and reset, and the match records with their kill counts.
#pragma once

#include <optional>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/wiring.h"
#include "match/match_referee.h"
#include "progress/match_settlement.h"
#include "state/match_state.h"

namespace td {

class CarController;
class GameWorld;
class WayPoint;
class MenuPanel;
class GamePanel;
class EndPanel;
class PrefabManager;
class SDKManager;

class GameManager : public Behaviour {
public:
    // The running match as the rest of the game reads it; registered with this manager's world
    // while it is awake.
    MatchState match;

    // When set, every match plays this arena (the draw still happens, so the rest of a seeded
    // run is the same); headless runs set it from the command line.
    std::optional<E_GameStyle> fixedGameStyle;
    // The arenas, their lights and the screens are objects of the scene, held weakly.
    std::vector<Ref<GameWorld>> gameWorlds;
    std::vector<Ref<GameObject>> gameWorldLights;
    Ref<GameWorld> currentGameWorld;
    Ref<MenuPanel> menuPanel;
    Ref<GamePanel> gamePanel;
    Ref<EndPanel> endPanel;
    // Rank, podium and the end of the match as cars die.
    MatchReferee referee{*this};

    void Wire() override;
    void Awake() override;
    void OnDestroy() override;

    // Draws the arena, places the player's car and starts the countdown, after which the match
    // runs (StartNewGameRun).
    void StartNewGame();
    void StartNewGameRun();
    // Ends the countdown without starting the match (the player left during it).
    void StopCountdown();
    // The player leaves the match: a death with no one credited (the countdown stopped first, so
    // the ended match never starts running); the usual end and result follow.
    void LeaveMatch();
    bool countingDown() const { return countdown_ != 0; }
    void GamePreOver(bool success);
    void GameOver(bool success);
    void GameReset();
    // Switches on arena `style` and its light, every other one off, and makes it the current one.
    void ShowArena(size_t style);
    // The closing phase, when the match is still running with more than one car; the match
    // manager starts it on time, tests may call it directly.
    void BeginSuddenDeath();

    // What the last match paid, worked out once when it ended (settled is false before any).
    const MatchSettlement& settlement() const { return settlement_; }
    // Makes `arena` the drawn one, for the match manager and the match state alike (tests place
    // an arena of their own this way).
    void UseArena(GameWorld* arena);


    // How many times a match end reached the result screen, and with which outcome last.
    int resultsShown() const { return resultsShown_; }
    bool lastResultSuccess() const { return lastResultSuccess_; }

private:
    void InitLevelData();
    void InitPlayer();
    Routine Countdown();
    void Settle(bool success);
    Routine ClosingPhase(float afterSeconds);
    void StopClosingPhase();

    Required<PrefabManager> templates_;
    Required<SDKManager> sdk_;
    RoutineHandle countdown_ = 0;
    SignalConnection deaths_ = 0;
    MatchSettlement settlement_;
    RoutineHandle closingPhase_ = 0;
    int resultsShown_ = 0;
    bool lastResultSuccess_ = false;
};

}  // namespace td
