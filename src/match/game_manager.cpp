#include "match/game_manager.h"

#include "match/game_world.h"

namespace td {

TD_STATIC_RESET([] { GameManager::Instance = nullptr; });

void GameManager::Awake() { Instance = this; }
void GameManager::Start() {}
void GameManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void GameManager::StartNewGame() {}
void GameManager::StartNewGameRun() { mGameState = E_GameState::RunGame; }
void GameManager::GamePreOver(bool) {}
void GameManager::GameOver(bool) {}
void GameManager::GameReset() {}
void GameManager::UpdateGold(int) {}

GameCarData* GameManager::GetGameCarDataByID(const std::string& gameCarID) {
    for (GameCarData& d : carsInGame)
        if (d.gameCarId == gameCarID) return &d;
    return nullptr;
}

void GameManager::GameCarAddKillNumByID(const std::string& gameCarID) {
    if (GameCarData* d = GetGameCarDataByID(gameCarID)) ++d->killNum;
}

Vector3 GameManager::UseGameWorldSpawn() { return currentGameWorld ? currentGameWorld->UseSpawnItem() : kVec3Zero; }
void GameManager::ResetGameWorldAllSpawn() {
    if (currentGameWorld) currentGameWorld->ResetAllSpawnItems();
}
std::vector<WayPoint*> GameManager::GetGameWorldPoint() const {
    return currentGameWorld ? currentGameWorld->wayPointItems : std::vector<WayPoint*>{};
}

void GameManager::HandheldVibrate(int) {}
void GameManager::InitUI() { UpdateGold(0); }
void GameManager::Initialize() {
    UpdateGold(0);
    RegisterNotificationsByTime();
}
void GameManager::RegisterNotificationsByTime() {}
void GameManager::ShowGold(int value) { shownGold_ = value; }
void GameManager::SendStartupEvents() {}
void GameManager::InitLevelData() {}
void GameManager::InitPlayer() {}
Routine GameManager::ShowCoinAnim(int, int) { co_return; }

}  // namespace td
