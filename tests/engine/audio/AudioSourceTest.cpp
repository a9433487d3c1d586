/*
 * Checks how an audio source turns play, stop and setting changes into voices on a backend, using
 * a backend that records what it is told. A test builds a clip of known length, adds a source to
 * the fixture's object, and reads results from the source or from the recorder's plays, stops and
 * voices. Time is advanced by stepping the world a sixtieth of a second at a time, so clip lengths
 * turn into exact frame counts. gtest builds the fixture, and with it the world, afresh for each
 * test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace {

constexpr float kFrame = 1.0f / 60;

// A clip of `seconds` at 1000 Hz: 1 ms per frame, so lengths are exact in frames of samples.
eng::ClipPtr Clip(const char* name, float seconds) {
    return eng::AudioClip::FromFloat(name, 1000, 1, std::vector<float>(size_t(seconds * 1000), 0.25f));
}

// world must stay declared before obj: members are initialised in declaration order, and obj is a
// reference to something world creates.
class AudioSourceTest : public ::testing::Test {
protected:
    // Dereferences the system's recorder, which becomes null once a test installs its own backend;
    // from then on this helper must not be used.
    eng::RecordingAudioBackend& Recorder() { return *world.System<eng::AudioSystem>().Recorder(); }
    // Frames stepped until the source stops playing (capped).
    int FramesUntilSilent(eng::AudioSource& s, int cap = 1000) {
        // Returns 0 for a source that is already silent. A source that never stops gives the cap,
        // so a test fails with a wrong count instead of hanging.
        int n = 0;
        while (s.IsPlaying() && n < cap) {
            world.Step(kFrame);
            ++n;
        }
        return n;
    }

    eng::World world;
    eng::SceneObject& obj = world.CreateObject("speaker");
};

TEST_F(AudioSourceTest, PlayIsRecordedWithClipVolumePitchLoopAndFrame) {
    auto& s = obj.AddComponent<eng::AudioSource>(Clip("pop", 0.5f));
    s.SetVolume(0.4f);
    s.SetPitch(1.5f);
    world.Step(kFrame);
    world.Step(kFrame);
    s.Play();
    ASSERT_EQ(Recorder().Plays().size(), 1u);
    const eng::AudioPlayRecord& r = Recorder().Plays()[0];
    EXPECT_EQ(r.clip, "pop");
    EXPECT_FLOAT_EQ(r.volume, 0.4f);
    EXPECT_FLOAT_EQ(r.pitch, 1.5f);
    EXPECT_FALSE(r.loop);
    // Two steps ran before Play, so the play is stamped with frame 2.
    EXPECT_EQ(r.frame, 2u);
    EXPECT_EQ(r.voice, s.Voice());
    EXPECT_TRUE(s.IsPlaying());
}

TEST_F(AudioSourceTest, PlaysForClipLengthOverPitchOnRealTime) {
    struct Case {
        float seconds, pitch, timeScale;
        int frames;  // frames after the play's frame until it reads as stopped
    };
    // Frames are seconds / pitch × 60: half a second at pitch 2 lasts 0.25 s, or 15 frames, and at
    // pitch 0.5 it lasts 1 s, or 60. The time scale must not change the count.
    const Case cases[] = {
        {0.5f, 1.0f, 1.0f, 30}, {0.5f, 2.0f, 1.0f, 15},
        {0.5f, 0.5f, 1.0f, 60}, {0.5f, 1.0f, 0.0f, 30},  // a paused game does not pause sounds
        {0.5f, 1.0f, 3.0f, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " scale " << c.timeScale);
        world.Clock().timeScale = c.timeScale;
        auto& s = obj.AddComponent<eng::AudioSource>(Clip("tone", c.seconds));
        s.SetPitch(c.pitch);
        s.Play();
        EXPECT_EQ(FramesUntilSilent(s), c.frames);
    }
}

TEST_F(AudioSourceTest, LoopPlaysUntilStoppedAndPlayRestarts) {
    auto& s = obj.AddComponent<eng::AudioSource>(Clip("music", 0.1f));
    s.SetLoop(true);
    s.Play();
    // 120 steps are 2 s, twenty times the 0.1 s clip, so only a looping voice can still be
    // playing.
    for (int i = 0; i < 120; ++i) world.Step(kFrame);
    EXPECT_TRUE(s.IsPlaying());
    EXPECT_TRUE(Recorder().Plays()[0].loop);
    s.Stop();
    EXPECT_FALSE(s.IsPlaying());
    // A one-shot played again starts from the beginning.
    s.SetLoop(false);
    s.Play();
    world.Step(kFrame);
    world.Step(kFrame);
    s.Play();
    // A full 0.1 s is 6 frames. Had the second Play carried on from where the first was, only 4
    // would be left.
    EXPECT_EQ(FramesUntilSilent(s), 6);
}

TEST_F(AudioSourceTest, SourcesOnOneObjectPlayIndependently) {
    auto& a = obj.AddComponent<eng::AudioSource>(Clip("a", 0.1f));
    auto& b = obj.AddComponent<eng::AudioSource>(Clip("b", 1.0f));
    a.Play();
    b.Play();
    EXPECT_NE(a.Voice(), b.Voice());
    EXPECT_EQ(Recorder().PlayingCount(), 2);
    // Ten steps are about 0.17 s, past the end of a and well short of the end of b.
    for (int i = 0; i < 10; ++i) world.Step(kFrame);
    EXPECT_FALSE(a.IsPlaying());
    EXPECT_TRUE(b.IsPlaying());
    EXPECT_EQ(Recorder().CountPlays("a"), 1);
    EXPECT_EQ(Recorder().CountPlays("b"), 1);
}

TEST_F(AudioSourceTest, ChangesReachAPlayingVoiceAndANewClipStopsTheOld) {
    auto& s = obj.AddComponent<eng::AudioSource>(Clip("a", 1.0f));
    s.Play();
    s.SetVolume(0.25f);
    s.SetPitch(2.0f);
    EXPECT_FLOAT_EQ(Recorder().Params(s.Voice()).volume, 0.25f);
    EXPECT_FLOAT_EQ(Recorder().Params(s.Voice()).pitch, 2.0f);
    s.SetClip(Clip("b", 1.0f));
    EXPECT_FALSE(s.IsPlaying());
    EXPECT_EQ(Recorder().StopCount(), 1);
}

TEST_F(AudioSourceTest, ClampsStrangeValuesAndWarnsWhenThereIsNothingToPlay) {
    eng::LogCapture cap;
    auto& s = obj.AddComponent<eng::AudioSource>();
    s.SetVolume(3.0f);
    EXPECT_FLOAT_EQ(s.Volume(), 1.0f);
    s.SetVolume(-1.0f);
    EXPECT_FLOAT_EQ(s.Volume(), 0.0f);
    // NaN is neither above nor below a limit, so it needs a result of its own: full volume.
    s.SetVolume(std::nanf(""));
    EXPECT_FLOAT_EQ(s.Volume(), 1.0f);
    s.SetPitch(0.0f);
    EXPECT_FLOAT_EQ(s.Pitch(), eng::AudioSource::kMinPitch);
    s.SetPitch(1000.0f);
    EXPECT_FLOAT_EQ(s.Pitch(), eng::AudioSource::kMaxPitch);

    s.Play();
    EXPECT_EQ(cap.Count(eng::LogLevel::Warning, "play without a clip on \"speaker\""), 1);
    EXPECT_TRUE(Recorder().Plays().empty());
    EXPECT_FALSE(s.IsPlaying());
}

TEST_F(AudioSourceTest, StopsWhenDeactivatedAndFreesItsVoiceWhenDestroyed) {
    eng::LogCapture cap;
    auto& s = obj.AddComponent<eng::AudioSource>(Clip("a", 1.0f));
    s.Play();
    obj.SetActive(false);
    EXPECT_FALSE(s.IsPlaying());
    s.Play();
    EXPECT_EQ(cap.Count(eng::LogLevel::Warning, "disabled or inactive"), 1);
    // The count is still 1 from the first Play; the refused one reached no voice.
    EXPECT_EQ(Recorder().Plays().size(), 1u);

    obj.SetActive(true);
    s.Play();
    EXPECT_EQ(Recorder().VoiceCount(), 1);
    world.Destroy(obj);
    // The voice count is read after a step, so the test doesn't require the voice to go at the
    // moment of Destroy.
    world.Step(kFrame);
    EXPECT_EQ(Recorder().VoiceCount(), 0);
}

TEST_F(AudioSourceTest, InstallingABackendMovesSourcesToFreshVoices) {
    auto& s = obj.AddComponent<eng::AudioSource>(Clip("a", 1.0f));
    s.Play();
    auto owned = std::make_unique<eng::RecordingAudioBackend>();
    // The raw pointer is taken before the move, because owned is empty afterwards and Recorder()
    // gives null for an installed backend, even one of the recording type.
    eng::RecordingAudioBackend* next = owned.get();
    auto& audio = world.System<eng::AudioSystem>();
    audio.InstallBackend(std::move(owned));
    EXPECT_EQ(audio.Recorder(), nullptr);
    // The old voice went with the old backend.
    EXPECT_FALSE(s.IsPlaying());
    s.Play();
    EXPECT_TRUE(s.IsPlaying());
    ASSERT_EQ(next->Plays().size(), 1u);
    EXPECT_EQ(next->Plays()[0].clip, "a");
}

}  // namespace
