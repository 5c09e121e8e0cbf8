/*
 * Plays one-shot interface sounds through the audio source on its own object. Awake registers the
 * player and hooks it to the buttons' shared click callback, and OnDestroy undoes both.
 */
#include "services/sound_manager.h"

#include "engine/audio/sound_library.h"
#include "engine/ui/ui_controls.h"

namespace td {

void SoundManager::Awake() {
    Register(*this);
    audioSource_ = GetComponent<AudioSource>();
    if (!audioSource_) Debug::LogError("SoundManager on " + gameObject().name() + " has no audio source");
    // The callback reads buttonClickSound at the moment of the click, so clips may be assigned
    // after Awake. It holds a bare pointer to this player, which is why OnDestroy has to clear it.
    UIButton::clickSound = [this] { PlaySoundByType(buttonClickSound, 1.f); };
}

void SoundManager::OnDestroy() {
    // If another player has taken over the registration, the click callback is its own by now and
    // must stay.
    if (gameObject().world().GetService<SoundManager>() != this) return;
    Unregister(*this);
    UIButton::clickSound = nullptr;
}

void SoundManager::PlaySoundByType(const AudioClipPtr& clip, float volume) {
    if (AudioSource* s = audioSource_.get()) s->PlayOneShot(clip, volume);
}

// A new clip needs both a field in the header and a line here with its library name.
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
    buttonClickSound = SoundLibrary::Get("button_click");
    boxOpenSound = SoundLibrary::Get("box_open");
    cardRevealSound = SoundLibrary::Get("card_reveal");
    coinCountSound = SoundLibrary::Get("coin_count");
    spinTickSound = SoundLibrary::Get("spin_tick");
    giftClaimSound = SoundLibrary::Get("gift_claim");
    carDeathSound = SoundLibrary::Get("car_death");
    suddenDeathSound = SoundLibrary::Get("sudden_death");
}

}  // namespace td
