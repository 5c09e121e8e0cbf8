#include "platform/sdl_haptics.h"

#include <SDL2/SDL.h>

#include <algorithm>

namespace td::platform {

SdlHaptics::~SdlHaptics() {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER))
        for (auto* p : pads_) SDL_GameControllerClose(p);
}

void SdlHaptics::RefreshPads() {
    // Unplugged pads go; newly plugged ones are opened (SDL counts the opens, so sharing a pad
    // with the input code is fine).
    std::erase_if(pads_, [](SDL_GameController* p) {
        if (SDL_GameControllerGetAttached(p)) return false;
        SDL_GameControllerClose(p);
        return true;
    });
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
        bool known = std::any_of(pads_.begin(), pads_.end(), [&](SDL_GameController* p) {
            return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(p)) == id;
        });
        if (known) continue;
        if (SDL_GameController* c = SDL_GameControllerOpen(i)) pads_.push_back(c);
    }
}

void SdlHaptics::Rumble(const RumbleShape& shape) {
    lastRumbled_ = 0;
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
        pads_.clear();  // SDL was shut down: those handles are gone
        return;
    }
    RefreshPads();
    for (auto* p : pads_)
        if (SDL_GameControllerRumble(p, shape.low, shape.high, shape.milliseconds) == 0) ++lastRumbled_;
}

}  // namespace td::platform
