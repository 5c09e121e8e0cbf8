// The interface sound player: one audio source and the named clips of the menus and match
// screens. Callers name the clip and the volume; sounds overlap, nothing is queued or cut.
// Whether anything is heard is the listener's business (the sound setting), not this one's.
#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/wiring.h"

namespace td {

class SoundManager : public Behaviour {
public:
    AudioClipPtr menuCarOutSound;
    AudioClipPtr screenWinSound;
    AudioClipPtr screenFailSound;
    AudioClipPtr countDownSound;
    AudioClipPtr countDownEndSound;
    AudioClipPtr unlockOrUpgradeSound;
    AudioClipPtr buttonWrongSound;
    AudioClipPtr gachaRewardSound;
    AudioClipPtr newBoxSound;
    // Beyond the screens' own: every button's click, the treasure reveal's lid and cards, the
    // gold count-up, the lucky wheel's ticks, the daily gift, and the player's own wreck.
    AudioClipPtr buttonClickSound;
    AudioClipPtr boxOpenSound;
    AudioClipPtr cardRevealSound;
    AudioClipPtr coinCountSound;
    AudioClipPtr spinTickSound;
    AudioClipPtr giftClaimSound;
    AudioClipPtr carDeathSound;
    // The match's closing phase begins.
    AudioClipPtr suddenDeathSound;

    void Awake() override;
    void OnDestroy() override;

    // Also makes every UI button click with `buttonClickSound` while this player lives.
    // `clip` once at `volume` (0 … 1), over whatever is already playing.
    void PlaySoundByType(const AudioClipPtr& clip, float volume);
    // One of the clips above, by member.
    void Play(AudioClipPtr SoundManager::*clip, float volume = 1.f) { PlaySoundByType(this->*clip, volume); }

    // Takes every clip above from the synthesized sound library (data/sounds.json).
    void AssignClipsFromLibrary();

    AudioSource* source() const { return audioSource_.get(); }

private:
    Ref<AudioSource> audioSource_;
};

}  // namespace td
