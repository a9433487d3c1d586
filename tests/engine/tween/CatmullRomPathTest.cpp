/*
 * Builds sampled spline paths from lists of points and checks them against known geometry. The
 * samples must hit the given points, a single segment must match the closed formula, and lookups
 * by distance or by fraction must follow the measured length. The last test covers empty,
 * one-point and zero-resolution input.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Log.h"
#include "engine/tween/CatmullRomPath.h"

namespace eng {
namespace {

void ExpectNear(const Vec3& a, const Vec3& b, float tol = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(CatmullRomPath, PassesThroughEveryPointInThreeDimensions) {
    std::vector<Vec3> pts = {{0, 0, 0}, {1, 2, 3}, {4, -1, 2}, {5, 5, -5}};
    CatmullRomPath path(pts, 10);
    // Four points make three segments of 10 steps, plus the first point: 31 samples, with point i
    // at index i * 10.
    ASSERT_EQ(path.Samples().size(), 31u);
    for (size_t i = 0; i < pts.size(); ++i) ExpectNear(path.Samples()[i * 10], pts[i]);
    // The curve really bends: its length exceeds the polyline through the points.
    float chords = 0;
    for (size_t i = 1; i < pts.size(); ++i) chords += Vec3::Distance(pts[i - 1], pts[i]);
    EXPECT_GT(path.Length(), chords);
}

TEST(CatmullRomPath, SegmentIsTheUniformSpline) {
    // Midpoint of the uniform spline: (−p0 + 9p1 + 9p2 − p3) / 16.
    Vec3 p0{0, 0, 0}, p1{1, 1, 0}, p2{2, 1, 1}, p3{4, 0, 2};
    // With these points the formula gives (23, 18, 7) / 16 = (1.4375, 1.125, 0.4375).
    ExpectNear(CatmullRomPath::Segment(p0, p1, p2, p3, 0.5f), (p1 * 9 + p2 * 9 - p0 - p3) / 16);
    ExpectNear(CatmullRomPath::Segment(p0, p1, p2, p3, 0), p1);
    ExpectNear(CatmullRomPath::Segment(p0, p1, p2, p3, 1), p2);
}

TEST(CatmullRomPath, FindsPointsByDistanceAndHoldsAtTheEnds) {
    std::vector<Vec3> pts = {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {6, 0, 0}};
    CatmullRomPath path(pts, 8);
    EXPECT_NEAR(path.Length(), 6, 1e-5f);
    for (float d : {0.5f, 1.0f, 2.5f, 4.0f, 5.9f}) ExpectNear(path.PointAtDistance(d), {d, 0, 0});
    ExpectNear(path.PointAtDistance(-1), pts.front());
    ExpectNear(path.PointAtDistance(100), pts.back());
    // Half of the length 6 is x = 3; half of the spline's parameter would give x = 1.875 instead.
    ExpectNear(path.PointAtFraction(0.5f), {3, 0, 0});
}

TEST(CatmullRomPath, ToleratesFewPointsAndBadResolution) {
    LogCapture log;
    CatmullRomPath none(std::vector<Vec3>{}, 10);
    EXPECT_TRUE(none.Empty());
    EXPECT_EQ(none.Length(), 0);
    ExpectNear(none.PointAtDistance(1), {});
    CatmullRomPath one(std::vector<Vec3>{{2, 3, 4}}, 10);
    ExpectNear(one.PointAtFraction(0.7f), {2, 3, 4});
    CatmullRomPath coarse(std::vector<Vec3>{{0, 0, 0}, {1, 0, 0}}, 0);
    // Resolution 0 warns and leaves one step per segment, hence just the two end points.
    EXPECT_EQ(coarse.Samples().size(), 2u);
    EXPECT_EQ(log.Count(LogLevel::Warning, "resolution"), 1);
}

}  // namespace
}  // namespace eng
