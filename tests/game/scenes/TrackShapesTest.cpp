// Every shipped track, as the game reads it: chain bubbles placed one diameter apart along it
// never overlap, however tight its bends, and no bend is tighter than half the strip's width,
// where the strip's inner edge would fold into a crease.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "engine/path/TrackPath.h"
#include "game/gameplay/BubbleTemplate.h"
#include "game/scenes/ContentLoader.h"

namespace {

namespace fs = std::filesystem;

// The strip drawn under the chain is this wide (game/scenes/LevelScene).
constexpr float kStripWidth = 1.0f;
// Neighbours along a bend stand a hair nearer than along a straight; beyond this it shows.
constexpr float kMostOverlap = 0.04f;

TEST(TrackShapes, ChainBubblesNeverOverlapAndNoBendCreasesTheStrip) {
    int tracks = 0;
    for (const auto& entry : fs::directory_iterator(content::ContentDir() / "tracks")) {
        if (entry.path().extension() != ".json") continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::string error;
        auto points = content::LoadTrack(entry.path(), error);
        ASSERT_TRUE(points) << error;
        auto path = eng::TrackPath::FromPoints(*points);
        ASSERT_TRUE(path);
        ++tracks;
        const float length = path->Length();
        const float d = kBubbleBallDiameter;
        auto at = [&](float s) { return path->PointAt(s, eng::TrackPath::EndMode::Clamp); };
        float closest = 1e9f, closestAt = 0;
        for (float s = 0; s + d <= length; s += 0.05f)
            for (int k = 1; k < 40 && s + d * float(k) <= length; ++k) {
                const float gap = eng::Vec3::Distance(at(s), at(s + d * float(k)));
                if (gap < closest) {
                    closest = gap;
                    closestAt = s;
                }
            }
        EXPECT_GE(closest, d - kMostOverlap) << "bubbles overlap at distance " << closestAt;

        // The bend's radius from the turn over a short stretch either side.
        constexpr float kStretch = 0.25f;
        float tightest = 1e9f, tightestAt = 0;
        for (float s = kStretch; s + kStretch <= length; s += 0.05f) {
            const eng::Vec3 a = at(s - kStretch), p = at(s), c = at(s + kStretch);
            const eng::Vec3 u = p - a, v = c - p;
            const float turn = std::fabs(std::atan2(u.x * v.y - u.y * v.x, u.x * v.x + u.y * v.y));
            if (turn > 1e-6f && kStretch / turn < tightest) {
                tightest = kStretch / turn;
                tightestAt = s;
            }
        }
        EXPECT_GT(tightest, kStripWidth * 0.5f)
            << "a bend of radius " << tightest << " at distance " << tightestAt;
    }
    EXPECT_GE(tracks, 8);
}

}  // namespace
