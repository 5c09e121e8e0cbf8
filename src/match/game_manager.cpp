/*
 * Carries a match from its start through countdown, running phase and sudden death to the settled
 * result, and resets it afterwards. StartNewGame prepares the arena and player, then Countdown
 * leads to StartNewGameRun, which arms ClosingPhase. GamePreOver closes the match and GameOver
 * settles it after a short delay. The state sits in `match`, published as a world service, and its
 * signals tell listeners about each stage. The two coroutine handles are zero when nothing is
 * pending, and each path that ends or restarts a stage must stop them.
 */
#include "match/game_manager.h"

#include <algorithm>

#include "engine/app/application.h"
#include "match/game_world.h"
#include "progress/catalogue.h"
#include "progress/data_manager.h"
#include "progress/player_settings.h"
#include "progress/player_options.h"
#include "services/prefab_manager.h"
#include "services/sdk_manager.h"
#include "vehicles/car_controller.h"
#include "vehicles/car_death_links.h"
#include "vehicles/car_health.h"
#include "vehicles/under_attack.h"

namespace td {

// ---------------------------------------------------------------------------------------------
// Start-up

void GameManager::Wire() {
    templates_.Take(*this);
    sdk_.Take(*this);
}

void GameManager::Awake() {
    Register(*this);
    gameObject().world().SetService<MatchState>(&match);
    gameObject().world().SetService<DeathReferee>(&referee);
    // A death in the match: the killer's credit, the player's kill for analytics, then the rules.
    deaths_ = CarHealth::died.Connect([this](const CarDeath& death) {
        // A death may have no killer, and the referee still has to hear of it. The credit comes
        // first, so the referee's ruling already sees the new kill count.
        if (death.killer) {
            match.GameCarAddKillNumByID(death.killer->gameId);
            if (!death.killer->isAI && death.killer->gameId == kPlayerGameId)
                sdk_->ReportGameEvent("Destroy1Car");
        }
        referee.CarDestroyed(death.car);
    });
    // 60 frames a second unless the player chose another cap.
    Application::targetFrameRate = Options::FrameRateTarget();
}

void GameManager::OnDestroy() {
    Unregister(*this);
    gameObject().world().RemoveService<MatchState>(&match);
    gameObject().world().RemoveService<DeathReferee>(&referee);
    // The handler captures this object, so it must not outlive it.
    CarHealth::died.Disconnect(deaths_);
}

// ---------------------------------------------------------------------------------------------
// A match

void GameManager::StartNewGame() {
    // Emitted before anything is cleared, so listeners can still see the previous match's cars.
    match.onMatchStarting.Emit();
    match.carsInGame.clear();
    // A timer left from the last match would otherwise start sudden death in this one.
    StopClosingPhase();
    match.stats = MatchStats{};
    match.stats.retargets.reserve(16);
    InitLevelData();
    InitPlayer();
    // Arena and player are set up by now, so listeners can use both.
    match.onMatchStarted.Emit();
    if (GameWorld* arena = currentGameWorld.get()) arena->StartSpawnHealth();
    // Two countdowns running together would each start the match.
    if (countdown_) StopCoroutine(countdown_);
    countdown_ = 0;
    countdown_ = StartCoroutine(Countdown());
}

Routine GameManager::Countdown() {
    // "3", "2", "1" for 1.2 s each, "GO" for 1 s: 4.6 s in all, ReadyGame throughout. Each step
    // ends at its time from the start, not 1.2 s after the frame the last one ended in: at 5
    // frames a second those frames' overshoots would add up to most of a second.
    static constexpr double kStepEnds[] = {1.2, 2.4, 3.6, 4.6};
    const double start = Time::time;
    for (int step = 3; step >= 0; --step) {
        match.onCountdown.Emit(step);
        // The index turns step 3 into the first end time and step 0 into the last. If the match
        // started at 10.0 and the first step ended late at 11.3, the second waits 1.1 s to end at
        // 12.4. A frame longer than a whole step gives a zero wait.
        co_await WaitForSeconds(float(std::max(0.0, start + kStepEnds[3 - step] - Time::time)));
    }
    // Cleared before the signal and the start of the run, so a listener that calls StopCountdown
    // does not stop the routine it is being called from.
    countdown_ = 0;
    match.onCountdown.Emit(-1);
    StartNewGameRun();
}

// The -1 matches the one sent when a countdown finishes, so listeners see the same end either way.
// It is sent just when one was pending.
void GameManager::StopCountdown() {
    if (!countdown_) return;
    StopCoroutine(countdown_);
    countdown_ = 0;
    match.onCountdown.Emit(-1);
}

void GameManager::LeaveMatch() {
    StopCountdown();
    CarController* player = match.mPlayer.get();
    if (!player || player->isDead) return;
    // One more than the health left, 81 for a car with 80, and no attacker, so nobody is named for
    // the kill.
    if (CarHealth* health = player->GetComponent<CarHealth>()) health->Hurt(health->health + 1.f, nullptr);
}

void GameManager::InitLevelData() {
    match.gameStyle = E_GameStyle(Random::Range(0, 3));
    // The draw above happens even when the style is fixed, so the random sequence advances equally
    // in both cases.
    if (fixedGameStyle) match.gameStyle = *fixedGameStyle;
    ShowArena(size_t(match.gameStyle));
}

// `style` indexes arenas and lights alike, so both lists must keep the same order. An index past
// the end switches all of them off and leaves no current arena.
void GameManager::ShowArena(size_t style) {
    for (size_t i = 0; i < gameWorlds.size(); ++i)
        if (GameWorld* arena = gameWorlds[i].get()) arena->gameObject().SetActive(i == style);
    for (size_t i = 0; i < gameWorldLights.size(); ++i)
        if (GameObject* light = gameWorldLights[i].get()) light->SetActive(i == style);
    UseArena(style < gameWorlds.size() ? gameWorlds[style].get() : nullptr);
}

// The arena is held in two places; changing it through here keeps them equal.
void GameManager::UseArena(GameWorld* arena) {
    currentGameWorld = arena;
    match.arena = arena;
}

void GameManager::InitPlayer() {
    if (CarController* old = match.mPlayer.get()) Destroy(old->gameObject());
    const std::string carId = DataManager::CurrentPlayerId();
    CarController* car = templates_->GetPlayerObj<CarController>(carId);
    // Assigned before the check, so a missing template leaves the player empty instead of pointing
    // at the car just destroyed. No record is added for it either.
    match.mPlayer = car;
    if (!car) {
        Debug::LogError("GameManager: no player car template for car " + carId);
        return;
    }
    car->transform().SetParent(match.gameWorldTrans.get(), true);
    car->transform().SetLocalScale(Vector3(1.f));
    GameWorld* arena = currentGameWorld.get();
    car->transform().SetPosition(arena ? arena->UseSpawnItem() : kVec3Zero);
    car->carTypeId = carId;
    car->carGameId = kPlayerGameId;
    if (car->carBodyTrigger)
        if (auto* tag = car->carBodyTrigger->GetComponent<UnderAttack>()) tag->SetUnderAttackGameId(kPlayerGameId);
    // Settle finds the player's kills through this id, so it must equal the car's own carGameId.
    GameCarData record;
    record.gameCarId = kPlayerGameId;
    record.gameCarName = DataManager::PlayerName();
    record.killNum = 0;
    record.controller = car;
    match.carsInGame.push_back(std::move(record));
}

void GameManager::StartNewGameRun() {
    // Set before the signal, so listeners already see a running match.
    match.mGameState = E_GameState::RunGame;
    sdk_->ReportGameEvent("GameMatchSuccess");
    match.onMatchRunning.Emit();
    StopClosingPhase();
    const Catalogue* catalogue = Find<Catalogue>(*this);
    // Without a catalogue the config's own defaults apply.
    const SuddenDeathConfig phase = catalogue ? catalogue->suddenDeath() : SuddenDeathConfig{};
    match.damageDoublingSeconds = phase.damageDoublingSeconds;
    closingPhase_ = StartCoroutine(ClosingPhase(phase.startSeconds));
}

Routine GameManager::ClosingPhase(float afterSeconds) {
    co_await WaitForSeconds(afterSeconds);
    // The routine is about to end; clearing its handle first keeps a sudden-death listener from
    // stopping it midway.
    closingPhase_ = 0;
    BeginSuddenDeath();
}

// Also drops the sudden-death flag, which suits a fresh start or a reset but not the end of a
// match.
void GameManager::StopClosingPhase() {
    if (closingPhase_) StopCoroutine(closingPhase_);
    closingPhase_ = 0;
    match.suddenDeath = false;
}

void GameManager::BeginSuddenDeath() {
    int alive = 0;
    for (const GameCarData& car : match.carsInGame)
        if (car.controller && !car.controller->isDead) ++alive;
    // Repeated calls do nothing, and neither does one made outside the running phase or with fewer
    // than two cars alive.
    if (match.suddenDeath || match.mGameState != E_GameState::RunGame || alive < 2) return;
    match.suddenDeath = true;
    match.suddenDeathStartedAt = Time::time;
    match.stats.suddenDeathAt = Time::time;
    match.onSuddenDeath.Emit();
}

void GameManager::GamePreOver(bool success) {
    // A match ends once: a car dying after the end (a bullet still in flight) must not show
    // and pay the result screen a second time.
    if (match.mGameState == E_GameState::OverGame) return;
    // The match can end during the countdown, when the player leaves; a countdown left alone would
    // set the state back to RunGame.
    StopCountdown();
    match.mGameState = E_GameState::OverGame;
    // Stopped by hand instead of through StopClosingPhase, so the sudden-death flag keeps its
    // value for whoever handles the result.
    if (closingPhase_) StopCoroutine(closingPhase_);
    closingPhase_ = 0;
    match.onMatchPreOver.Emit(success);
    DelayAction(0.8f, [this, success] { GameOver(success); });
}

void GameManager::GameOver(bool success) {
    lastResultSuccess_ = success;
    ++resultsShown_;
    // Settled before the signal, so listeners find the finished settlement.
    Settle(success);
    match.onMatchOver.Emit(success);
}

void GameManager::Settle(bool success) {
    MatchOutcome outcome;
    outcome.success = success;
    outcome.rank = match.playerInGameRank;
    const GameCarData* me = match.GetGameCarDataByID(kPlayerGameId);
    outcome.kills = me ? me->killNum : 0;
    outcome.playerName = DataManager::PlayerName();
    // The podium places the player did not take, in the order the referee filled them.
    OpponentRoster* roster = Find<OpponentRoster>(*this);
    const std::vector<std::string>* rankIds = roster ? &roster->RankIds() : nullptr;
    for (size_t k = 0; k < outcome.others.size(); ++k) {
        // A place without an id, or whose id has no car record, keeps its default entry.
        const GameCarData* other = rankIds && k < rankIds->size() ? match.GetGameCarDataByID((*rankIds)[k]) : nullptr;
        if (other) outcome.others[k] = {other->gameCarName, other->killNum, false};
    }

    sdk_->ReportGameEvent("GameOverTotal");
    if (outcome.rank <= kPodiumPlaces) sdk_->ReportGameEvent("GameOverGrade" + std::to_string(outcome.rank));

    // The profile is read before the commit below, so the settlement starts from the values the
    // player had going in.
    settlement_ = SettleMatch(outcome, ReadProfileBefore(), [] { return Random::value(); });
    CommitSettlement(settlement_);
    // The reward is already committed, but displays are told the earlier amount; GameReset later
    // sends the real one.
    DataManager::goldChangeShown.Emit(settlement_.goldBefore);
}

// Returns to ReadyGame and stops both timers, so nothing pending can start or escalate a match
// after the reset.
void GameManager::GameReset() {
    StopCountdown();
    match.onResetStarting.Emit();
    match.mGameState = E_GameState::ReadyGame;
    StopClosingPhase();
    if (CarController* player = match.mPlayer.get())
        if (auto* health = player->GetComponent<CarHealth>()) health->DestroySelf();
    match.ResetGameWorldAllSpawn();
    match.onMatchReset.Emit();
    DataManager::goldChangeShown.Emit(DataManager::Gold());
}

// ---------------------------------------------------------------------------------------------
// The drawn arena


}  // namespace td
