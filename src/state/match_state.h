// What the match manager tells the rest of the game: the match state, the arena drawn, the player's car, the match records, the drawn arena's spawn points and waypoints, the
// containers new cars, bars and arrows hang under, and the signals it raises at each step of a
// match. Cars, guns and the camera read it; only the match manager writes it, and the scene
// connects the screens, the camera and the opponents to its signals.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/wiring.h"

namespace td {

class CarController;
class SpawnItem;
class WayPoint;

enum class E_GameState { ReadyGame = 0, RunGame = 1, PauseGame = 2, OverGame = 3 };
enum class E_GameStyle { StyleGrass = 0, StyleSnow = 1, StyleDesert = 2 };

// The game id of the player's car and its match record (the computer cars take theirs from the
// opponents' pool). Kept as stored and reported, so replays and reports read alike.
inline const std::string kPlayerGameId = "000";

// What a balancer wants to know of one match, counted as it happens by the cars, the guns and
// the drivers; the match manager clears it when a match starts.
struct MatchStats {
    double recoveryLongest = 0.0;   // seconds, the longest wall recovery of any computer car
    double recoveryTotal = 0.0;     // seconds, all computer cars' recoveries together
    int recoveries = 0;
    int recoveryRescues = 0;        // recoveries that ended with the car set down on a spawn point
    int shotsFired = 0;
    int shotsHit = 0;
    double damageDealt = 0.0;       // by shooters, after the closing phase's growth
    double damageHealed = 0.0;      // by health pickups
    int carsLeftArena = 0;
    int carsPutBack = 0;            // got through the outer wall and were set back inside
    double suddenDeathAt = -1.0;    // game time the closing phase began; below 0 while it has not
    // Timed re-targets (the drivers' shared slot) by game id, in the order the ids first took one.
    std::vector<std::pair<std::string, int>> retargets;

    void AddRecovery(double seconds);
    void AddRetarget(const std::string& gameId);
};

// One car of the current match.
struct GameCarData {
    std::string gameCarId = kPlayerGameId;
    std::string gameCarName = "Player";
    int killNum = 0;
    Ref<CarController> controller;
};

// The markers of one arena that the match's readers use: its spawn points, the waypoints the
// computer drivers steer to and the size of its floor. The arena itself (src/match `GameWorld`)
// builds on it.
class ArenaMarkers : public Behaviour {
public:
    std::vector<SpawnItem*> spawnItems;
    std::vector<WayPoint*> wayPointItems;
    // Half the floor inside the walls, x and z; zero when unknown.
    Vector2 halfSize{0.f};

    // A free spawn point's world position, now marked used; the origin when none is free.
    Vector3 UseSpawnItem();
    void ResetAllSpawnItems();
};

// A plain state, owned by the match manager (`GameManager::match`) and registered with its world
// while the manager lives, where the cars, guns and camera find it (`Find<MatchState>(*this)`).
class MatchState {
public:
    E_GameState mGameState = E_GameState::ReadyGame;
    E_GameStyle gameStyle = E_GameStyle::StyleGrass;
    Ref<CarController> mPlayer;
    // Owned by the scene, so held weakly.
    Ref<Transform> healthBarTransform;
    Ref<Transform> gameWorldTrans;
    Ref<Transform> edgeArrowTrans;
    // The drawn arena (an object of the scene); empty while none is drawn.
    Ref<ArenaMarkers> arena;
    std::vector<GameCarData> carsInGame;
    int playerInGameRank = 1;
    MatchStats stats;
    // The closing phase ("Sudden death"): no more pickups, damage doubling every
    // `damageDoublingSeconds` from its start, and the computer cars hunt the nearest car.
    bool suddenDeath = false;
    double suddenDeathStartedAt = 0.0;
    float damageDoublingSeconds = 30.f;
    // What a hit's damage is multiplied by now: 1 until the closing phase.
    float DamageScale() const;

    // Raised by the match manager at its steps, in this order through a match.
    Signal<> onMatchStarting;      // a match begins, before anything of it is drawn (the HUD)
    Signal<> onMatchStarted;       // arena drawn, the player's car placed (camera, opponents)
    Signal<int> onCountdown;       // the countdown's steps: 3, 2, 1, 0 ("GO"), -1 when it is over
    Signal<> onMatchRunning;       // the countdown is over, the match runs
    Signal<> onSuddenDeath;        // the closing phase begins (the HUD's banner and sound)
    Signal<bool> onMatchPreOver;   // the match has ended (won or lost), the result is on its way
    Signal<bool> onMatchOver;      // the result is due (HUD off, result screen)
    Signal<> onResetStarting;      // back to the menu, before anything is removed (result screen)
    Signal<> onMatchReset;         // the player's car gone, spawn points free (opponents, menu)

    // First record with exactly this id; nullptr when none.
    GameCarData* GetGameCarDataByID(const std::string& gameCarID);
    void GameCarAddKillNumByID(const std::string& gameCarID);

    // The drawn arena's spawn points and waypoints (no copies: drivers ask on every
    // re-targeting); empty lists when no arena is drawn.
    const std::vector<SpawnItem*>& GetGameWorldSpawnItems() const;
    const std::vector<WayPoint*>& GetGameWorldPoint() const;
    // A free spawn point's world position, now marked used; the origin when none is free.
    Vector3 UseGameWorldSpawn();
    void ResetGameWorldAllSpawn();
    // Half the drawn arena's floor inside its walls (x, z); zero when unknown.
    Vector2 GameWorldHalfSize() const;
};

}  // namespace td
