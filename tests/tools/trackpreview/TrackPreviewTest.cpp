#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "game/scenes/ContentLoader.h"
#include "tools/trackpreview/TrackPreview.h"

namespace {

namespace fs = std::filesystem;

TEST(TrackPreview, ShippedTracksFitThePortraitScreen) {
    int tracks = 0;
    for (const auto& entry : fs::directory_iterator(content::ContentDir() / "tracks")) {
        if (entry.path().extension() != ".json") continue;
        SCOPED_TRACE(entry.path().string());
        std::string error;
        auto points = content::LoadTrack(entry.path(), error);
        ASSERT_TRUE(points) << error;
        auto path = eng::TrackPath::FromPoints(*points);
        ASSERT_TRUE(path);
        auto report = tools::MeasureTrack(entry.path().stem().string(), *path);
        for (const auto& p : tools::TrackProblems(report)) ADD_FAILURE() << p;
        ++tracks;
    }
    EXPECT_GE(tracks, 6);
}

TEST(TrackPreview, ReportsWhatAMakerMustFix) {
    // Starts mid-screen, runs off the right edge, and doubles back on itself.
    auto path = eng::TrackPath::FromPoints({{0, 0}, {2, 0}, {4, 0}, {7, 0}, {4, 0.3f}, {2, 0.3f}, {0, 0.3f}});
    ASSERT_TRUE(path);
    auto report = tools::MeasureTrack("bad", *path);
    EXPECT_FALSE(report.startsOffScreen);
    EXPECT_LT(report.passGap, 0.5f);
    EXPECT_NEAR(report.centreClearance, 0.0f, 0.05f);
    EXPECT_GE(tools::TrackProblems(report).size(), 3u);
}

TEST(TrackPreview, DrawsTheTrackOnTheScreen) {
    auto path = eng::TrackPath::FromPoints({{-6, 4}, {-2, 4}, {2, 4}, {2, 0}});
    ASSERT_TRUE(path);
    tools::Canvas c = tools::DrawTrack("t", *path, 20.0f);
    // The view holds the screen with a margin: 1.6 units a side, 1.4 above and below.
    EXPECT_EQ(c.Width(), int((5.4f + 1.6f) * 2 * 20));
    EXPECT_EQ(c.Height(), int((9.6f + 1.4f) * 2 * 20));
    // The centre line at (-3.5, 4) is dark; the empty screen below it is light.
    auto line = c.Pixel(int((-3.5f + 7.0f) * 20), int((11.0f - 4) * 20));
    auto empty = c.Pixel(int((-3.5f + 7.0f) * 20), int((11.0f + 5.5f) * 20));
    EXPECT_LT(line.r + line.g + line.b, 1.2f);
    EXPECT_GT(empty.r + empty.g + empty.b, 2.4f);
}

}  // namespace
