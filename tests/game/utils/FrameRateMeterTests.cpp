#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/World.h"
#include "game/utils/FrameRateMeter.h"

namespace {

using Korvo::Utils::FrameRateMeter;
using Korvo::Utils::FrameRateMeterDriver;

// The meter is static: each test starts it afresh and records what it publishes, by frame.
class FrameRateMeterTest : public ::testing::Test {
protected:
    struct Check {
        int frame;
        float average;
    };

    void SetUp() override {
        FrameRateMeter::Reset();
        FrameRateMeter::OnCheck.Subscribe([this](float avg) { checks.push_back({frame, avg}); });
    }
    void TearDown() override { FrameRateMeter::Reset(); }

    // Steps `frames` frames of `seconds`, running the meter after each.
    void Run(int frames, float seconds) {
        for (int i = 0; i < frames; ++i) {
            world.Step(seconds);
            ++frame;
            FrameRateMeter::FPSUpdate();
        }
    }

    eng::World world;
    int frame = 0;
    std::vector<Check> checks;
};

TEST_F(FrameRateMeterTest, AveragesFiveOneSecondSamplesAtTheFrameRate) {
    struct Case {
        float fps;
        int paused;
    };
    const Case cases[] = {{30, 60}, {60, 60}, {20, 0}, {45, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE("fps " + std::to_string(c.fps) + ", paused " + std::to_string(c.paused));
        FrameRateMeter::Reset();
        FrameRateMeter::OnCheck.Subscribe([this](float avg) { checks.push_back({frame, avg}); });
        FrameRateMeter::paused = c.paused;
        checks.clear();
        frame = 0;

        const int perPublish = int(5 * c.fps);
        Run(c.paused + 2 * perPublish + 2, 1.0f / c.fps);
        ASSERT_EQ(checks.size(), 2u);
        for (int i = 0; i < 2; ++i) {
            // Skipped frames first, then about five seconds of frames per average.
            EXPECT_NEAR(checks[i].frame, c.paused + (i + 1) * perPublish, 2);
            EXPECT_NEAR(checks[i].average, c.fps, 1.0f);
        }
        EXPECT_FLOAT_EQ(FrameRateMeter::GetAvgFPS(), checks.back().average);
    }
}

TEST_F(FrameRateMeterTest, SkipsTheSixtyFramesAfterASceneLoadAndReadsSixtyUntilTheFirstAverage) {
    EXPECT_EQ(FrameRateMeter::paused, 60);
    EXPECT_FLOAT_EQ(FrameRateMeter::GetAvgFPS(), 60.0f);
    // Frames that are skipped leave no trace: even very slow ones.
    Run(60, 0.1f);
    EXPECT_EQ(FrameRateMeter::paused, 0);
    Run(149, 1.0f / 30);
    EXPECT_TRUE(checks.empty());
    EXPECT_FLOAT_EQ(FrameRateMeter::GetAvgFPS(), 60.0f);
    Run(2, 1.0f / 30);
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_NEAR(checks[0].average, 30.0f, 1.0f);
    EXPECT_NEAR(FrameRateMeter::GetAvgFPS(), 30.0f, 1.0f);

    // A scene load in the middle of a sample holds it back by exactly the skipped frames.
    Run(75, 1.0f / 30);
    FrameRateMeter::paused = FrameRateMeter::PAUSE_ON_SCENE_LOAD;
    const int loadFrame = frame;
    Run(60 + 75 + 2, 1.0f / 30);
    ASSERT_EQ(checks.size(), 2u);
    EXPECT_NEAR(checks[1].frame, loadFrame + 60 + 75, 2);
    EXPECT_NEAR(checks[1].average, 30.0f, 1.0f);
}

TEST_F(FrameRateMeterTest, MeasuresUnscaledTimeWhileTheGameIsFrozen) {
    FrameRateMeter::paused = 0;
    eng::Time::SetScale(0);
    Run(151, 1.0f / 30);
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_NEAR(checks[0].average, 30.0f, 1.0f);
}

TEST_F(FrameRateMeterTest, IsDrivenOncePerFrameByItsWorldSystem) {
    FrameRateMeter::paused = 0;
    world.System<FrameRateMeterDriver>();
    for (int i = 0; i < 301; ++i) {
        world.Step(1.0f / 60);
        ++frame;
    }
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_NEAR(checks[0].frame, 300, 2);
    EXPECT_NEAR(checks[0].average, 60.0f, 1.0f);
}

TEST_F(FrameRateMeterTest, ListenersAreCalledInOrderAndCanLeaveDuringARaise) {
    FrameRateMeter::paused = 0;
    using Handle = Korvo::Utils::FloatEvent::Handle;
    std::vector<int> calls;
    Handle second = 0;
    const Handle gone = FrameRateMeter::OnCheck.Subscribe([&](float) { calls.push_back(0); });
    FrameRateMeter::OnCheck.Subscribe([&](float) {
        calls.push_back(1);
        FrameRateMeter::OnCheck.Unsubscribe(second);  // not called in this raise any more
    });
    second = FrameRateMeter::OnCheck.Subscribe([&](float) { calls.push_back(2); });
    FrameRateMeter::OnCheck.Subscribe([&](float) { calls.push_back(3); });
    FrameRateMeter::OnCheck.Unsubscribe(gone);
    EXPECT_EQ(FrameRateMeter::OnCheck.Subscribe(nullptr), 0u);
    Run(301, 1.0f / 60);
    Run(300, 1.0f / 60);
    EXPECT_EQ(calls, (std::vector<int>{1, 3, 1, 3}));
    EXPECT_EQ(checks.size(), 2u);
}

// A frame is a frame even when no time passed in it: twenty of them in the first second make
// that sample 50 and the mean of five 34. A NaN frame time (the clock makes it 0) counts the
// same way and adds no time, so the mean stays a number.
TEST_F(FrameRateMeterTest, FramesWithoutTimeAreCountedAndAddNoTime) {
    for (float none : {0.0f, std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(none);
        FrameRateMeter::Reset();
        FrameRateMeter::OnCheck.Subscribe([this](float avg) { checks.push_back({frame, avg}); });
        FrameRateMeter::paused = 0;
        checks.clear();
        Run(20, none);
        Run(151, 1.0f / 30);
        ASSERT_EQ(checks.size(), 1u);
        EXPECT_NEAR(checks[0].average, 34.0f, 0.5f);
        EXPECT_TRUE(std::isfinite(FrameRateMeter::GetAvgFPS()));
    }
}

}  // namespace
