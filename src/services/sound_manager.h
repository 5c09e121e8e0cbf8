// The interface sound player: one audio source and the named clips of the menus and match
// screens. Callers name the clip and the volume; sounds overlap, nothing is queued or cut.
// Whether anything is heard is the listener's business (the sound setting), not this one's.
#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"

namespace td {

class SoundManager : public Behaviour {
public:
    static inline SoundManager* Instance = nullptr;

    AudioClipPtr menuCarOutSound;
    AudioClipPtr screenWinSound;
    AudioClipPtr screenFailSound;
    AudioClipPtr countDownSound;
    AudioClipPtr countDownEndSound;
    AudioClipPtr unlockOrUpgradeSound;
    AudioClipPtr buttonWrongSound;
    AudioClipPtr gachaRewardSound;
    AudioClipPtr newBoxSound;

    void Awake() override;
    void OnDestroy() override;

    // `clip` once at `volume` (0 … 1), over whatever is already playing.
    void PlaySoundByType(const AudioClipPtr& clip, float volume);

    // Takes every clip above from the synthesized sound library (data/sounds.json).
    void AssignClipsFromLibrary();

    AudioSource* source() const { return audioSource_.get(); }

private:
    Ref<AudioSource> audioSource_;
};

}  // namespace td
