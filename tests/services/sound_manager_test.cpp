// The interface sound player: named clips from the sound library, overlapping one-shots.
#include <gtest/gtest.h>

#include "engine/audio/audio_engine.h"
#include "engine/audio/audio_listener.h"
#include "engine/ui/ui_controls.h"
#include "services/sound_manager.h"
#include "support/headless_world.h"

namespace td {
namespace {

using testing::HeadlessWorld;

TEST(SoundManager, EveryClipIsSynthesizedAndSoundsOverlap) {
    HeadlessWorld hw;
    RecordingAudioBackend& rec = AudioEngine::UseRecording();
    SoundManager* sounds = nullptr;
    // Built as a scene so that the audio source and the player are both on the object before the
    // batch closes; the source is added first.
    hw.BuildScene([&](World& w) {
        GameObject& go = w.CreateGameObject("Sounds");
        go.AddComponent<AudioSource>();
        sounds = &go.AddComponent<SoundManager>();
    });
    EXPECT_EQ(World::Current()->GetService<SoundManager>(), sounds);
    sounds->AssignClipsFromLibrary();
    // Points at the player's own fields, so a clip the library failed to fill shows up as null and
    // stops the test before it is dereferenced.
    for (const AudioClipPtr* clip :
         {&sounds->menuCarOutSound, &sounds->screenWinSound, &sounds->screenFailSound, &sounds->countDownSound,
          &sounds->countDownEndSound, &sounds->unlockOrUpgradeSound, &sounds->buttonWrongSound,
          &sounds->gachaRewardSound, &sounds->newBoxSound}) {
        ASSERT_TRUE(*clip);
        EXPECT_GT((*clip)->length(), 0.f);
    }

    // Two in the same frame both sound, each at the volume it was given.
    sounds->PlaySoundByType(sounds->countDownSound, 1.f);
    sounds->PlaySoundByType(sounds->menuCarOutSound, 0.05f);
    // No frame is stepped between the two calls, so the record must hold both in call order, and
    // both must still be sounding.
    ASSERT_EQ(rec.played().size(), 2u);
    EXPECT_EQ(rec.played()[0].clip, "countdown_beep");
    EXPECT_FLOAT_EQ(rec.played()[0].volume, 1.f);
    EXPECT_EQ(rec.played()[1].clip, "menu_car_out");
    EXPECT_FLOAT_EQ(rec.played()[1].volume, 0.05f);
    EXPECT_EQ(rec.Sounding().size(), 2u);
    EXPECT_EQ(sounds->source()->oneShotsPlaying(), 2);
}

TEST(SoundManager, EveryButtonClicksThroughItWhileItLives) {
    HeadlessWorld hw;
    RecordingAudioBackend& rec = AudioEngine::UseRecording();
    GameObject& go = hw.Create("Sounds");
    go.AddComponent<AudioSource>();
    go.AddComponent<SoundManager>().AssignClipsFromLibrary();
    UIButton& button = hw.Create("Button").AddComponent<UIButton>();
    button.OnUIClick();
    ASSERT_EQ(rec.CountPlayed("button_click"), 1);
    EXPECT_FLOAT_EQ(rec.played().back().volume, 1.f);
    // The button outlives the player. Its next click must add nothing, so the count stays at 1.
    hw.world().DestroyImmediate(&go);
    button.OnUIClick();
    EXPECT_EQ(rec.CountPlayed("button_click"), 1);
}

TEST(SoundManager, WithoutASourceItLogsAndStaysQuiet) {
    HeadlessWorld hw;
    RecordingAudioBackend& rec = AudioEngine::UseRecording();
    Debug::Capture log;
    SoundManager& sounds = hw.Create("Sounds").AddComponent<SoundManager>();
    // The error is expected as soon as AddComponent returns, with no frame stepped.
    EXPECT_TRUE(log.Contains("has no audio source", LogLevel::Error));
    // With the clips assigned, the silence below comes from the missing source and not from an
    // empty clip.
    sounds.AssignClipsFromLibrary();
    sounds.PlaySoundByType(sounds.newBoxSound, 1.f);
    EXPECT_TRUE(rec.played().empty());
}

}  // namespace
}  // namespace td
