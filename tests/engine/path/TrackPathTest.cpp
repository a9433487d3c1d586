/*
 * Checks a track built from cubic Bezier segments and addressed by distance travelled instead of
 * curve parameter. The helpers build tracks through FromPoints, and the tests compare lengths,
 * points, directions and nearest distances with values known from geometry, such as lines and a
 * near-circular arc. Distances are clamped or wrapped at the ends according to the mode passed.
 * The last test feeds in point lists that must be refused with one error line each, then valid
 * ones that must log nothing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Log.h"
#include "engine/math/MathUtil.h"
#include "engine/path/TrackPath.h"

namespace eng {
namespace {

using Mode = TrackPath::EndMode;
// Equals 4/3 of (sqrt(2) - 1).
constexpr float kArc = 0.5522847498f;  // control distance of a cubic quarter circle, per radius

// Meant for lists that FromPoints accepts; refused lists are tested by calling FromPoints
// directly.
TrackPath Make(std::vector<Vec3> pts) {
    auto p = TrackPath::FromPoints(std::move(pts));
    EXPECT_TRUE(p.has_value());
    return *p;
}

// Quarter circle of radius r about the origin, from (r, 0) to (0, r).
TrackPath QuarterCircle(float r) {
    // The first control lies straight above the start and the second straight right of the end, so
    // travel begins along +y and ends along -x.
    return Make({{r, 0}, {r, r * kArc}, {r * kArc, r}, {0, r}});
}

// An S-shaped two-segment track with uneven controls, one of them on its anchor.
TrackPath Wiggle() {
    // Anchors are the points at 0, 3 and 6. The controls beside the middle one, (6, -3) and (-6,
    // 3), lie opposite each other, so the direction carries on unbroken through (0, 0).
    return Make({{-4, -6}, {-4, -6}, {6, -3}, {0, 0}, {-6, 3}, {3.5f, 4}, {4, 8}});
}

// The tolerance applies to each component, not to the distance between the points.
void ExpectNear(Vec3 a, Vec3 b, float tol, const char* what = "") {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

TEST(TrackPath, LengthIsTheArcLength) {
    // Controls bunched at the start: parameter and distance differ a lot, length does not.
    TrackPath straight = Make({{0, 0}, {0.1f, 0}, {0.2f, 0}, {3, 0}});
    EXPECT_NEAR(straight.Length(), 3, 1e-4f);
    // Half the distance is x = 1.5, while half the parameter would give (0 + 0.3 + 0.6 + 3) / 8,
    // about 0.49.
    ExpectNear(straight.PointAt(1.5f, Mode::Clamp), {1.5f, 0, 0}, 1e-3f);

    TrackPath quarter = QuarterCircle(2);
    // A quarter of the circumference at radius 2 is pi.
    EXPECT_NEAR(quarter.Length(), kPi, 2e-3f);  // the cubic is within 0.03 % of the circle

    // Runs 3 units along z and then 3 along y, so depth must count towards the length. Seven
    // points make two segments that share the fourth.
    TrackPath inDepth = Make({{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}, {0, 1, 3}, {0, 2, 3}, {0, 3, 3}});
    EXPECT_NEAR(inDepth.Length(), 6, 1e-4f);
    EXPECT_EQ(inDepth.SegmentCount(), 2);
}

TEST(TrackPath, ClampsOrWrapsPastTheEnds) {
    TrackPath line = Make({{0, 0}, {1, 0}, {2, 0}, {4, 0}});
    // The cases at the very end use this measured length: a literal 4 could fall just short of it
    // and not wrap to the start.
    const float len = line.Length();  // 4, to the table's rounding
    ASSERT_NEAR(len, 4, 1e-4f);
    struct Case {
        float distance;
        Mode mode;
        float x;
    };
    // Wrapping takes off whole lengths, so 9.5 becomes 1.5 and -1 becomes 3, and exactly one
    // length lands on the start. Distances that are not finite give the start in either mode, so
    // infinity is not clamped to the far end.
    const Case cases[] = {
        {-1, Mode::Clamp, 0}, {0, Mode::Clamp, 0},      {2.5f, Mode::Clamp, 2.5f}, {len, Mode::Clamp, 4},
        {9, Mode::Clamp, 4},  {5, Mode::Wrap, 1},       {9.5f, Mode::Wrap, 1.5f},  {-1, Mode::Wrap, 3},
        {len, Mode::Wrap, 0}, {2.5f, Mode::Wrap, 2.5f}, {NAN, Mode::Wrap, 0},      {INFINITY, Mode::Clamp, 0},
    };
    for (const Case& c : cases) {
        Vec3 p = line.PointAt(c.distance, c.mode);
        EXPECT_NEAR(p.x, c.x, 1e-3f) << "distance " << c.distance
                                     << (c.mode == Mode::Wrap ? " wrap" : " clamp");
        EXPECT_TRUE(std::isfinite(p.y));
    }
}

TEST(TrackPath, ConstantDistanceSpeedIsConstantWorldSpeed) {
    TrackPath path = Wiggle();
    const float step = 0.05f;
    Vec3 prev = path.PointAt(0, Mode::Clamp);
    float worst = 0;
    for (float d = step; d <= path.Length(); d += step) {
        Vec3 p = path.PointAt(d, Mode::Clamp);
        // Compares the straight gap between neighbouring samples with the step. On a bend the gap
        // is a little shorter than the arc, so the step has to stay small for the 0.5 % limit to
        // hold.
        worst = std::max(worst, std::fabs(Vec3::Distance(p, prev) - step));
        prev = p;
    }
    EXPECT_LT(worst, step * 0.005f);
    ExpectNear(path.PointAt(0, Mode::Clamp), {-4, -6, 0}, 1e-5f, "start");
    ExpectNear(path.PointAt(path.Length(), Mode::Clamp), {4, 8, 0}, 1e-4f, "end");
}

TEST(TrackPath, ClosestDistanceFindsThePointOnACurve) {
    TrackPath quarter = QuarterCircle(2);
    for (float deg : {10.0f, 30.0f, 45.0f, 70.0f}) {
        float a = deg * kDegToRad;
        // Arc length is radius times angle, so 45 degrees gives about 1.571. The probes at radius
        // 3 and 1.2 lie on the same ray and must find the same point from outside and inside.
        float expected = 2 * a;
        EXPECT_NEAR(quarter.ClosestDistance({3 * std::cos(a), 3 * std::sin(a), 0}), expected, 3e-3f) << deg;
        EXPECT_NEAR(quarter.ClosestDistance({1.2f * std::cos(a), 1.2f * std::sin(a), 0}), expected, 3e-3f)
            << deg << " inside";
    }
    // Points lying before the start or beyond the end give the end itself, not a distance outside
    // the track.
    EXPECT_NEAR(quarter.ClosestDistance({3, -2, 0}), 0, 1e-4f);
    EXPECT_NEAR(quarter.ClosestDistance({-2, 5, 0}), quarter.Length(), 1e-4f);

    TrackPath path = Wiggle();
    // Going to a point and back must return the same distance. This works because y rises all
    // along the track, so it never crosses itself and each point has one distance.
    for (float d = 0.3f; d < path.Length(); d += 0.7f)
        EXPECT_NEAR(path.ClosestDistance(path.PointAt(d, Mode::Clamp)), d, 2e-3f) << d;
}

TEST(TrackPath, RotationTurnsXOntoTheDirectionOfTravel) {
    TrackPath quarter = QuarterCircle(2);
    EXPECT_NEAR(WrapDegrees(quarter.RotationAt(0, Mode::Clamp).AngleZ()), 90, 0.1f);
    // Compares the turned vector because a heading of 180 degrees could equally be read as -180.
    ExpectNear(quarter.RotationAt(quarter.Length(), Mode::Clamp) * Vec3::Right(), {-1, 0, 0}, 1e-3f, "end");
    // Halfway along the arc the direction is midway between 90 and 180 degrees.
    EXPECT_NEAR(WrapDegrees(quarter.RotationAt(quarter.Length() / 2, Mode::Clamp).AngleZ()), 135, 0.2f);

    TrackPath path = Wiggle();
    for (float d = 0; d < path.Length(); d += 0.9f) {
        Quat q = path.RotationAt(d, Mode::Clamp);
        ExpectNear(q * Vec3::Right(), path.TangentAt(d, Mode::Clamp), 1e-4f);
        // An unchanged forward axis means the rotation is about z alone.
        ExpectNear(q * Vec3::Forward(), Vec3::Forward(), 1e-4f, "stays in the screen plane");
    }
    // Leaving the plane: x still follows the tangent.
    TrackPath rising = Make({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}});
    ExpectNear(rising.RotationAt(1, Mode::Clamp) * Vec3::Right(), Vec3{1, 1, 1}.Normalized(), 1e-4f);
    // A control point on its anchor has no derivative there; the direction still comes out.
    ExpectNear(path.TangentAt(0, Mode::Clamp), (Vec3{6, -3, 0} - Vec3{-4, -6, 0}).Normalized(), 2e-3f);
}

TEST(TrackPath, RejectsBadPointListsWithALogLine) {
    struct Case {
        std::vector<Vec3> points;
        const char* message;
    };
    // A list needs 3n + 1 points with n at least 1, so 4 and 7 pass while 1, 3 and 5 fail. The
    // 3004 points have that form, so they are refused for their number; they also coincide, yet
    // the message about the number is still expected.
    const Case cases[] = {
        {{}, "got 0 points"},
        {{{0, 0}}, "got 1 points"},
        {{{0, 0}, {1, 0}, {2, 0}}, "got 3 points"},
        {{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, "got 5 points"},
        {{{0, 0}, {1, NAN}, {2, 0}, {3, 0}}, "point 1 is not a finite number"},
        {{{0, 0}, {1, 0}, {2, 0}, {INFINITY, 0}}, "point 3 is not a finite number"},
        {{{1, 1}, {1, 1}, {1, 1}, {1, 1}}, "all its points are in one place"},
        {{{1, 1}, {1, 1.001f}, {1, 1}, {1, 1}}, "no length"},
        // Big finite coordinates overflowed the table's sizes (a heap overflow, a cast to int
        // out of range); a long one took gigabytes.
        {{{0, 0}, {1e20f, 0}, {-1e20f, 0}, {0, 1}}, "point 1 lies beyond 1000 units"},
        {{{0, 0}, {0, 0, 1001}, {2, 0}, {3, 0}}, "point 1 lies beyond 1000 units"},
        {{{-999, 0}, {999, 0}, {-999, 0}, {999, 0}, {-999, 0}, {999, 0}, {0, 0}}, "too long"},
        {std::vector<Vec3>(3004, Vec3{}), "more than a track may have"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so the count of one covers this list alone.
        LogCapture cap;
        EXPECT_FALSE(TrackPath::FromPoints(c.points).has_value()) << c.message;
        EXPECT_EQ(cap.Count(LogLevel::Error, c.message), 1) << c.message;
    }
    // Stays empty through both valid tracks below, so accepting a track must not log anything.
    // Coordinates of exactly 1000 are still allowed.
    LogCapture cap;
    EXPECT_TRUE(TrackPath::FromPoints({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}}).has_value());
    // At the bounds it is still a track, and its table stays finite.
    auto edge = TrackPath::FromPoints({{-1000, 0}, {0, 1000}, {1000, 0}, {0, -1000}});
    ASSERT_TRUE(edge.has_value());
    EXPECT_TRUE(std::isfinite(edge->Length()));
    EXPECT_TRUE(std::isfinite(edge->PointAt(edge->Length() / 2, Mode::Clamp).x));
    EXPECT_TRUE(cap.Lines().empty());
}

}  // namespace
}  // namespace eng
