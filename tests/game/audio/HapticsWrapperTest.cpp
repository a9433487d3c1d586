/*
 * Checks which haptic requests reach the device and in what form. HapticsWrapper turns its own
 * kinds into engine patterns and is governed by a static switch, while Vibration sends plain
 * durations past that switch. Both end in the world's HapticsSystem, whose recorder keeps the
 * requests for the tests to read.
 */
#include <gtest/gtest.h>

#include "engine/audio/HapticsSystem.h"
#include "engine/core/World.h"
#include "game/audio/HapticsWrapper.h"
#include "game/audio/Vibration.h"

namespace {

using korvo::HapticsWrapper;
using Kind = korvo::HapticsWrapper::Korvo_HapticTypes;

class HapticsWrapperTest : public ::testing::Test {
protected:
    // The switch is static; every test leaves it as a fresh program has it.
    void TearDown() override { HapticsWrapper::Enable(); }
    // Works only while the system still has its default recorder; once a backend is installed the
    // pointer is null.
    eng::RecordingHaptics& Recorder() { return *world.System<eng::HapticsSystem>().Recorder(); }

    eng::World world;
};

constexpr Kind kAllKinds[] = {Kind::Selection,   Kind::Success,      Kind::Warning,     Kind::Failure,
                              Kind::LightImpact, Kind::MediumImpact, Kind::HeavyImpact, Kind::RigidImpact,
                              Kind::SoftImpact,  Kind::None};

TEST_F(HapticsWrapperTest, TheSwitchStartsOnAndWhenOffEveryRequestIsDropped) {
    EXPECT_TRUE(HapticsWrapper::IsEnabled());
    HapticsWrapper::Disable();
    for (Kind k : kAllKinds) HapticsWrapper::Haptic(k);
    EXPECT_TRUE(Recorder().Requests().empty());
    // The sound manager's vibration is a separate feature.
    korvo::Vibration::Vibrate(50);
    EXPECT_EQ(Recorder().CountVibrations(), 1);
}

// Every kind except None has exactly one pattern, and the recorder is cleared before each request
// so that entry 0 is the one just made.
TEST_F(HapticsWrapperTest, WhenOnEachKindReachesTheDeviceAsItsPattern) {
    struct Case {
        Kind kind;
        eng::HapticPattern pattern;
    };
    const Case cases[] = {
        {Kind::Selection, eng::HapticPattern::Selection},
        {Kind::Success, eng::HapticPattern::NotifySuccess},
        {Kind::Warning, eng::HapticPattern::NotifyWarning},
        {Kind::Failure, eng::HapticPattern::NotifyFailure},
        {Kind::LightImpact, eng::HapticPattern::ImpactLight},
        {Kind::MediumImpact, eng::HapticPattern::ImpactMedium},
        {Kind::HeavyImpact, eng::HapticPattern::ImpactHeavy},
        {Kind::RigidImpact, eng::HapticPattern::ImpactRigid},
        {Kind::SoftImpact, eng::HapticPattern::ImpactSoft},
    };
    // Going off and on again shows that Enable undoes Disable.
    HapticsWrapper::Disable();
    HapticsWrapper::Enable();
    // One step makes the frame number 1, so the recorded frame can be told from a field left at
    // zero.
    world.Step(1.0f / 60);
    for (const Case& c : cases) {
        Recorder().Clear();
        HapticsWrapper::Haptic(c.kind);
        ASSERT_EQ(Recorder().Requests().size(), 1u) << int(c.kind);
        EXPECT_FALSE(Recorder().Requests()[0].isVibration);
        EXPECT_EQ(Recorder().Requests()[0].pattern, c.pattern) << eng::HapticPatternName(c.pattern);
        EXPECT_EQ(Recorder().Requests()[0].frame, 1u);
    }
    Recorder().Clear();
    // None is no request at all, even with the switch on.
    HapticsWrapper::Haptic(Kind::None);
    EXPECT_TRUE(Recorder().Requests().empty());
}

// Zero and negative durations are dropped and very long ones are cut to 60000 ms, so the four
// calls leave two requests, of 50 and 60000.
TEST_F(HapticsWrapperTest, VibrationForwardsItsDurationAndIgnoresNonsense) {
    korvo::Vibration::Vibrate(50);
    korvo::Vibration::Vibrate(0);
    korvo::Vibration::Vibrate(-20);
    korvo::Vibration::Vibrate(1000000000L);
    ASSERT_EQ(Recorder().CountVibrations(), 2);
    EXPECT_EQ(Recorder().Requests()[0].milliseconds, 50);
    EXPECT_EQ(Recorder().Requests()[1].milliseconds, 60000);
}

TEST_F(HapticsWrapperTest, AnInstalledBackendReceivesTheRequests) {
    auto owned = std::make_unique<eng::RecordingHaptics>();
    // The pointer is taken before the move, since owned is empty afterwards and the system holds
    // the backend.
    eng::RecordingHaptics* device = owned.get();
    world.System<eng::HapticsSystem>().InstallBackend(std::move(owned));
    // Null although the new backend is a RecordingHaptics too, so the result is read through
    // device.
    EXPECT_EQ(world.System<eng::HapticsSystem>().Recorder(), nullptr);
    HapticsWrapper::Haptic(Kind::HeavyImpact);
    EXPECT_EQ(device->CountPatterns(eng::HapticPattern::ImpactHeavy), 1);
}

}  // namespace
