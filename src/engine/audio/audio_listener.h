// The ears, on the main camera. `AudioListener::volume` is the game-wide volume (0 … 1);
// setting it, or disabling every listener, changes what is heard at once, also for sounds
// already playing. With no listener in the world at all, sounds are heard at `volume`.
#pragma once

#include "engine/core/component.h"

namespace td {

class AudioListener : public Behaviour {
public:
    // Reads and writes like a float: AudioListener::volume = 0.f;
    struct GlobalVolume {
        operator float() const;
        GlobalVolume& operator=(float v);
    };
    static inline GlobalVolume volume{};

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

}  // namespace td
