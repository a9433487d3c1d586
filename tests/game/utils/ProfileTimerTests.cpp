/*
 * Brackets the timer's recorded moment between two clock readings, once after the start and once
 * after a mark, and checks that neither logs a line.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "engine/core/Log.h"
#include "game/utils/ProfileTimer.h"

namespace {

using Korvo::Utils::ProfileTimer;

TEST(ProfileTimer, StartAndMarksRecordTheCurrentMomentSilently) {
    eng::LogCapture log;
    // Cut to whole microseconds, because a finer reading taken just before could compare greater
    // than a start time kept in microseconds.
    auto now = [] {
        return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
    };
    auto before = now();
    ProfileTimer::startProfileTimer();
    auto started = ProfileTimer::ProfileTime();
    EXPECT_GE(started, before);
    EXPECT_LE(started, now());

    ProfileTimer::catchProfileTime("Loading completed");
    EXPECT_GE(ProfileTimer::ProfileTime(), started);
    EXPECT_LE(ProfileTimer::ProfileTime(), now());
    EXPECT_TRUE(log.Lines().empty()) << "a mark reports nothing";
}

}  // namespace
