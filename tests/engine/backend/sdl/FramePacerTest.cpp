#include <gtest/gtest.h>

#include <cmath>

#include "engine/backend/sdl/FramePacer.h"
#include "engine/core/Log.h"

namespace eng {
namespace {

constexpr double kSixtieth = 1.0 / 60;

TEST(FramePacer, WithoutVsyncItWaitsOffTheRestOfEachFrame) {
    FramePacer pacer(60, false);
    EXPECT_NEAR(pacer.WaitAfter(0.004), kSixtieth - 0.004, 1e-9);
    EXPECT_EQ(pacer.WaitAfter(0.020), 0.0) << "a slow frame waits for nothing";
    EXPECT_EQ(pacer.WaitAfter(NAN), 0.0);
    EXPECT_EQ(FramePacer(0, false).WaitAfter(0.001), 0.0) << "no target, no pacing";
}

// Vsync is trusted while it holds the frames (60 or 144 a second, with the odd fast frame),
// and given up after a run of frames far faster than the target, once and with a log line.
TEST(FramePacer, VsyncIsTrustedUntilARunOfFastFramesShowsItIsNotPacing) {
    LogCapture cap;
    FramePacer pacer(60, true);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(pacer.WaitAfter(i % 2 ? kSixtieth : 1.0 / 144), 0.0);
        if (i % 20 == 0) {
            EXPECT_EQ(pacer.WaitAfter(0.001), 0.0);
        }
    }
    EXPECT_TRUE(pacer.TrustsVsync());
    for (int i = 1; i < FramePacer::kFastFramesToDistrust; ++i) EXPECT_EQ(pacer.WaitAfter(0.001), 0.0);
    EXPECT_NEAR(pacer.WaitAfter(0.001), kSixtieth - 0.001, 1e-9);
    EXPECT_FALSE(pacer.TrustsVsync());
    EXPECT_NEAR(pacer.WaitAfter(0.002), kSixtieth - 0.002, 1e-9);
    EXPECT_EQ(cap.Count(LogLevel::Info, "Vsync is not pacing the frames"), 1);
}

}  // namespace
}  // namespace eng
