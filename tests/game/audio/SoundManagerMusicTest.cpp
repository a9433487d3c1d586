/*
 * Checks how SoundManager starts, fades, changes and stops its looping music, and how
 * MusicDirector drives it from the volume setting. Each test steps the world frame by frame and
 * compares the loop source and the fade fields with the plays the recorder has noted. A fade takes
 * 0.02 off the level in each frame, so it runs 50 frames from full, and a track asked for
 * meanwhile waits until it ends.
 */
#include "SoundManagerFixture.h"
#include "engine/core/Log.h"
#include "game/audio/MusicDirector.h"
#include "game/audio/SoundManager.h"

namespace {

using korvo::SoundClipId;
using korvo::VolumeState;

class SoundManagerMusicTest : public audiotest::SoundManagerTest {
protected:
    // Runs before each test, so m is a new manager in a new world. The world owns it; m only
    // points to it.
    void SetUp() override { m = &Make(); }
    int MusicPlays(const char* clip) { return Recorder().CountPlays(clip); }

    korvo::SoundManager* m = nullptr;
};

// With no old track to fade out, the clip starts inside playLoop itself, before any frame has run.
TEST_F(SoundManagerMusicTest, MusicStartsAtOnceWhenSilentAndLoops) {
    m->playLoop(SoundClipId::MUSIC);
    EXPECT_TRUE(m->loop->IsPlaying());
    EXPECT_EQ(m->music_clip->Name(), "MUSIC");
    ASSERT_EQ(Recorder().Plays().size(), 1u);
    EXPECT_TRUE(Recorder().Plays()[0].loop);
    EXPECT_FLOAT_EQ(Recorder().Plays()[0].volume, 1.0f);
    EXPECT_EQ(Recorder().Plays()[0].voice, m->loop->Voice());
    EXPECT_FALSE(m->music_fading_out);
    Steps(600);  // well past the clip's 5 s
    EXPECT_TRUE(m->loop->IsPlaying());
}

TEST_F(SoundManagerMusicTest, ChangingTrackFadesTheOldOneOutOverFiftyFramesThenStartsTheNew) {
    m->playLoop(SoundClipId::MUSIC);
    Steps(3);
    m->playLoop(SoundClipId::GOAL_BALL);
    EXPECT_TRUE(m->music_fading_out);
    EXPECT_TRUE(m->music_play_clip_after_fadeout);
    float previous = m->loop->Volume();
    for (int frame = 1; frame < 50; ++frame) {
        Steps(1);
        ASSERT_TRUE(m->loop->IsPlaying()) << frame;
        // The level falls in a straight line: 0.98 after frame 1, 0.5 after frame 25 and 0.02
        // after frame 49. The old track must still be playing in that last frame.
        EXPECT_NEAR(m->loop->Volume(), 1.0f - 0.02f * float(frame), 1e-4f) << frame;
        EXPECT_LT(m->loop->Volume(), previous);
        previous = m->loop->Volume();
        EXPECT_EQ(MusicPlays("GOAL_BALL"), 0);
    }
    // Frame 50 brings the level to zero, and the same step starts the waiting track at full
    // volume, leaving no silent frame between them.
    Steps(1);
    EXPECT_FALSE(m->music_fading_out);
    EXPECT_EQ(MusicPlays("GOAL_BALL"), 1);
    EXPECT_EQ(Recorder().ClipName(m->loop->Voice()), "GOAL_BALL");
    EXPECT_TRUE(m->loop->IsPlaying());
    EXPECT_FLOAT_EQ(m->loop->Volume(), 1.0f);
    EXPECT_FLOAT_EQ(Recorder().Plays().back().volume, 1.0f);
    // The fade is over: the new track keeps its volume.
    Steps(10);
    EXPECT_FLOAT_EQ(m->loop->Volume(), 1.0f);
}

TEST_F(SoundManagerMusicTest, StopLoopDuringAFadeCancelsThePendingTrack) {
    m->playLoop(SoundClipId::MUSIC);
    m->playLoop(SoundClipId::GOAL_BALL);
    Steps(10);
    EXPECT_TRUE(m->stopLoop());
    EXPECT_FALSE(m->music_play_clip_after_fadeout);
    // The fade goes on from where it was, not from the top.
    EXPECT_NEAR(m->music_fading_vol, 0.8f, 1e-4f);
    // Ten frames have used 0.2 of the level, so 40 more finish the fade. The 100 after that show
    // that the cancelled track does not turn up late.
    Steps(40);
    EXPECT_FALSE(m->loop->IsPlaying());
    Steps(100);
    EXPECT_EQ(MusicPlays("GOAL_BALL"), 0);
    // The result tells whether there was music to stop, and by now there is none.
    EXPECT_FALSE(m->stopLoop());
}

TEST_F(SoundManagerMusicTest, StopLoopFadesToSilenceAndTheNextTrackStartsAtOnce) {
    EXPECT_FALSE(m->stopLoop());
    m->playLoop(SoundClipId::MUSIC);
    EXPECT_TRUE(m->stopLoop());
    Steps(50);
    EXPECT_FALSE(m->loop->IsPlaying());
    // The level stays at 0 after a finished fade, so the next start must not take its volume from
    // it.
    EXPECT_FLOAT_EQ(m->music_fading_vol, 0.0f);
    m->playLoop(SoundClipId::GOAL_BALL);
    EXPECT_TRUE(m->loop->IsPlaying());
    EXPECT_FLOAT_EQ(m->loop->Volume(), 1.0f);
    // A later stop fades from full again.
    EXPECT_TRUE(m->stopLoop());
    EXPECT_FLOAT_EQ(m->music_fading_vol, 1.0f);
    Steps(1);
    EXPECT_NEAR(m->loop->Volume(), 0.98f, 1e-4f);
}

// The track joins the fade that stopLoop began. 25 frames have brought the level to 0.5, so the
// new one starts after 25 more and not after a full 50.
TEST_F(SoundManagerMusicTest, ChangingTrackDuringAFadeContinuesThatFade) {
    m->playLoop(SoundClipId::MUSIC);
    m->stopLoop();
    Steps(25);
    m->playLoop(SoundClipId::GOAL_BALL);
    EXPECT_NEAR(m->music_fading_vol, 0.5f, 1e-4f);
    Steps(24);
    EXPECT_EQ(MusicPlays("GOAL_BALL"), 0);
    Steps(1);
    EXPECT_EQ(MusicPlays("GOAL_BALL"), 1);
}

// A muted state does not refuse music: it plays at volume 0, so a change of state makes it audible
// at once without a restart.
TEST_F(SoundManagerMusicTest, MusicFollowsTheVolumeState) {
    m->setVolumeState(VolumeState::ONLY_FX, false);
    m->playLoop(SoundClipId::MUSIC);
    EXPECT_TRUE(m->loop->IsPlaying());
    EXPECT_FLOAT_EQ(m->loop->Volume(), 0.0f);
    m->setVolumeState(VolumeState::MUSIC_AND_FX, true);
    EXPECT_FLOAT_EQ(m->loop->Volume(), 1.0f);
    // During a fade the state scales the fading level.
    m->stopLoop();
    Steps(10);
    EXPECT_NEAR(m->loop->Volume(), 0.8f, 1e-4f);
    m->setVolumeState(VolumeState::NO_SOUND, false);
    Steps(1);
    // The level is still well above zero here; the state's factor of 0 is what silences it.
    EXPECT_FLOAT_EQ(m->loop->Volume(), 0.0f);
}

// The music follows the player's setting: it plays under "music and effects", fades out and
// stops under any other, and comes back when the setting does.
TEST_F(SoundManagerMusicTest, TheMusicPlaysWhileTheSettingAllowsIt) {
    m->Owner().AddComponent<bt::MusicDirector>();
    Steps(1);
    ASSERT_TRUE(m->loop->IsPlaying());
    EXPECT_EQ(m->music_clip->Name(), "MUSIC");
    EXPECT_FLOAT_EQ(m->loop->Volume(), 1.0f);
    Steps(120);
    EXPECT_EQ(MusicPlays("MUSIC"), 1) << "started once, then left to loop";

    m->setVolumeState(VolumeState::ONLY_FX, true);
    Steps(1);
    EXPECT_TRUE(m->music_fading_out);
    EXPECT_FLOAT_EQ(m->loop->Volume(), 0.0f) << "effects only: not a note of music";
    // The volume is already 0, but the source keeps playing until the 50 frames of the fade have
    // passed.
    Steps(50);
    EXPECT_FALSE(m->loop->IsPlaying()) << "the fade ends the music";
    Steps(60);
    EXPECT_FALSE(m->loop->IsPlaying());

    m->setVolumeState(VolumeState::MUSIC_AND_FX, true);
    Steps(1);
    EXPECT_TRUE(m->loop->IsPlaying());
    EXPECT_FLOAT_EQ(m->loop->Volume(), 1.0f);
    EXPECT_EQ(MusicPlays("MUSIC"), 2);
}

TEST_F(SoundManagerMusicTest, NoMusicStartsUnderASilentSetting) {
    // The setting has to be stored before Make, because a manager reads it when it is created. The
    // one from SetUp was made too early, so a second is used.
    world.System<eng::SettingsStore>().SetInt(korvo::SoundManager::SETTINGS_AUDIO,
                                              int(VolumeState::NO_SOUND));
    korvo::SoundManager& quiet = Make();
    quiet.Owner().AddComponent<bt::MusicDirector>();
    Steps(30);
    EXPECT_FALSE(quiet.loop->IsPlaying());
    EXPECT_EQ(MusicPlays("MUSIC"), 0);
}

}  // namespace
