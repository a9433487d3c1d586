#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/backend/openal/OpenALAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace {

// A machine without any usable sound driver: OpenAL Soft reads this once, on first use, so it
// is set before any test runs (and is why this suite is a program of its own).
const bool gNoDriver = [] {
    ::setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
    return true;
}();

TEST(OpenALNoDriver, DefaultDeviceMissingLeavesTheGameSilentButRunning) {
    ASSERT_TRUE(gNoDriver);
    eng::LogCapture log;
    eng::World world;
    auto b = std::make_unique<eng::OpenALAudioBackend>();
    eng::OpenALAudioBackend* backend = b.get();
    world.System<eng::AudioSystem>().InstallBackend(std::move(b));
    EXPECT_TRUE(backend->IsSilent());
    EXPECT_TRUE(backend->DeviceName().empty());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Count(eng::LogLevel::Warning, "OpenAL: cannot open the default audio device; sound is off"),
              1);

    auto clip = eng::AudioClip::FromFloat("beep", 1000, 1, std::vector<float>(100, 0.5f));
    auto& speaker = world.CreateObject("speaker").AddComponent<eng::AudioSource>(clip);
    speaker.Play();
    EXPECT_TRUE(speaker.IsPlaying());
    for (int i = 0; i < 6; ++i) world.Step(1.0f / 60);
    EXPECT_FALSE(speaker.IsPlaying()) << "a 0.1 s clip ends after 6 frames, heard or not";
    EXPECT_EQ(log.Lines().size(), 1u);
}

}  // namespace
