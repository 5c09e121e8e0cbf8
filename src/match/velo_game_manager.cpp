/*
 * Registers a reset that puts the game-wide flags back to their starting values.
 */
#include "match/velo_game_manager.h"

namespace td {

TD_STATIC_RESET([] {
    VeloGameManager::SoundOff = false;
    VeloGameManager::BatterySave = false;
    VeloGameManager::Vibrate = true;
});

}  // namespace td
