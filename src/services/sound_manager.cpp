#include "services/sound_manager.h"

#include "engine/audio/sound_library.h"

namespace td {

TD_STATIC_RESET([] { SoundManager::Instance = nullptr; });

void SoundManager::Awake() {
    Instance = this;
    audioSource_ = GetComponent<AudioSource>();
    if (!audioSource_) Debug::LogError("SoundManager on " + gameObject().name() + " has no audio source");
}

void SoundManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void SoundManager::PlaySoundByType(const AudioClipPtr& clip, float volume) {
    if (AudioSource* s = audioSource_.get()) s->PlayOneShot(clip, volume);
}

void SoundManager::AssignClipsFromLibrary() {
    menuCarOutSound = SoundLibrary::Get("menu_car_out");
    screenWinSound = SoundLibrary::Get("screen_win");
    screenFailSound = SoundLibrary::Get("screen_fail");
    countDownSound = SoundLibrary::Get("countdown_beep");
    countDownEndSound = SoundLibrary::Get("countdown_go");
    unlockOrUpgradeSound = SoundLibrary::Get("unlock_upgrade");
    buttonWrongSound = SoundLibrary::Get("button_wrong");
    gachaRewardSound = SoundLibrary::Get("gacha_reward");
    newBoxSound = SoundLibrary::Get("new_box");
}

}  // namespace td
