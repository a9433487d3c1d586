// A world with a sound manager whose clips are short silent-length tones named after their ids.
#pragma once

#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"
#include "engine/settings/SettingsStore.h"
#include "game/audio/SoundManager.h"

namespace audiotest {

inline constexpr float kFrame = 1.0f / 60;

// `seconds` of a quiet tone at 1000 Hz.
inline eng::ClipPtr Tone(korvo::SoundClipId id, float seconds = 0.25f) {
    return eng::AudioClip::FromFloat(korvo::SoundClipIdName(id), 1000, 1,
                                     std::vector<float>(size_t(seconds * 1000), 0.1f));
}

// Every id but BALL_LOST, which the table leaves out on purpose; MUSIC and GOAL_BALL are long
// enough to serve as music tracks.
inline std::vector<korvo::SoundClipEntry> TestSoundList() {
    std::vector<korvo::SoundClipEntry> list;
    for (int i = 0; i < korvo::kSoundClipIdCount; ++i) {
        auto id = korvo::SoundClipId(i);
        if (id == korvo::SoundClipId::BALL_LOST) continue;
        bool music = id == korvo::SoundClipId::MUSIC || id == korvo::SoundClipId::GOAL_BALL;
        list.push_back({id, Tone(id, music ? 5.0f : 0.25f)});
    }
    return list;
}

class SoundManagerTest : public ::testing::Test {
protected:
    korvo::SoundManager& Make(std::vector<korvo::SoundClipEntry> list = TestSoundList()) {
        return world.CreateObject("sound").AddComponent<korvo::SoundManager>(std::move(list));
    }
    eng::RecordingAudioBackend& Recorder() { return *world.System<eng::AudioSystem>().Recorder(); }
    eng::SettingsStore& Settings() { return world.System<eng::SettingsStore>(); }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) world.Step(kFrame);
    }
    const eng::AudioPlayRecord& LastPlay() {
        EXPECT_FALSE(Recorder().Plays().empty());
        return Recorder().Plays().back();
    }

    eng::World world;
};

}  // namespace audiotest
