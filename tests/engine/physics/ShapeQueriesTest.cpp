/*
 * Checks the geometry queries that sweep spheres, test turned boxes for overlap and cast rays. The
 * sweep tests run tables of cases and compare the first contact with a time worked out by hand, as
 * a fraction of the path from 0 to 1. Boxes turn in the x-y plane only, so z acts as plain depth.
 * The queries work on plain values, with no world or physics step involved.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/MathUtil.h"
#include "engine/physics/ShapeQueries.h"

namespace eng {
namespace {

// Takes half extents, so {1, 1, 1} is a cube two units across. At 90 degrees float rounding leaves
// the cosine near zero, not exactly zero, one reason the comparisons allow a tolerance.
WorldBox Box(Vec3 c, Vec3 half, float degrees = 0) {
    WorldBox b;
    b.center = c;
    b.half = half;
    b.cos = std::cos(degrees * kDegToRad);
    b.sin = std::sin(degrees * kDegToRad);
    return b;
}

TEST(ShapeQueries, SweptSphereAgainstBoxFindsFirstTouch) {
    struct Case {
        const char* what;
        Vec3 p0, p1;
        float r;
        WorldBox box;
        bool hit;
        float t;
    };
    const WorldBox unit = Box({0, 0, 0}, {1, 1, 1});
    // Straight through the middle, the centre stops at x = -1.5 after 8.5 of 20 units. In the
    // grazing case it passes 0.4 above the top face, so it meets the edge sqrt(0.25 - 0.16) = 0.3
    // early, at x = -1.3. The thin wall is met after 20 - 0.01 - 0.1 = 19.89 of 40.
    const Case cases[] = {
        {"straight through the middle", {-10, 0, 0}, {10, 0, 0}, 0.5f, unit, true, 8.5f / 20},
        {"starts inside", {0.5f, 0, 0}, {5, 0, 0}, 0.1f, unit, true, 0},
        {"passes above", {-10, 2, 0}, {10, 2, 0}, 0.5f, unit, false, 0},
        {"grazes the top face", {-10, 1.4f, 0}, {10, 1.4f, 0}, 0.5f, unit, true, (10 - 1.3f) / 20},
        {"thin wall, fast shot",
         {-20, 0, 0},
         {20, 0, 0},
         0.1f,
         Box({0, 0, 0}, {0.01f, 5, 5}),
         true,
         19.89f / 40},
        {"turned box stands upright",
         {-10, 1.2f, 0},
         {10, 1.2f, 0},
         0.05f,
         Box({0, 0, 0}, {5, 0.5f, 1}, 90),
         true,
         (10 - 0.5f - 0.05f) / 20},
        {"turned box is missed beside it",
         {-10, 5.2f, 0},
         {10, 5.2f, 0},
         0.05f,
         Box({0, 0, 0}, {5, 0.5f, 1}, 90),
         false,
         0},
        {"standing still outside", {3, 0, 0}, {3, 0, 0}, 0.5f, unit, false, 0},
        {"moving away", {2, 0, 0}, {9, 0, 0}, 0.5f, unit, false, 0},
        {"out of the box's depth", {-10, 0, 3}, {10, 0, 3}, 0.5f, unit, false, 0},
    };
    for (const Case& c : cases) {
        // Lies outside 0 to 1, so a hit that leaves t unwritten fails the check below. On a miss t
        // is not looked at.
        float t = -2;
        bool hit = SweepSphereBox(c.p0, c.p1, c.r, c.box, t);
        EXPECT_EQ(hit, c.hit) << c.what;
        if (hit) {
            EXPECT_NEAR(t, c.t, 1e-4f) << c.what;
        }
    }
}

TEST(ShapeQueries, SweptSphereAroundACornerIsExact) {
    // A path whose closest approach to the corner (1, 1) is exactly d.
    const WorldBox unit = Box({0, 0, 0}, {1, 1, 1});
    // Lays a 20-unit path at right angles to the corner's diagonal, its midpoint d away from the
    // corner. At d = 0.51 that midpoint is about (1.36, 1.36), which a box merely grown by 0.5 on
    // its sides would count as a hit.
    auto path = [](float d, Vec3& p0, Vec3& p1) {
        Vec3 n = Vec3{1, 1, 0}.Normalized();
        Vec3 along{1, -1, 0};
        along = along.Normalized();
        Vec3 closest = Vec3{1, 1, 0} + n * d;
        p0 = closest - along * 10;
        p1 = closest + along * 10;
    };
    Vec3 p0, p1;
    float t;
    path(0.51f, p0, p1);
    EXPECT_FALSE(SweepSphereBox(p0, p1, 0.5f, unit, t));
    path(0.49f, p0, p1);
    EXPECT_TRUE(SweepSphereBox(p0, p1, 0.5f, unit, t));
    // Contact comes sqrt(0.25 - 0.2401), about 0.1 units, before the midpoint, so t is near 0.495.
    EXPECT_NEAR(t, 0.5f, 0.02f);
}

TEST(ShapeQueries, SweptSpheresUseRelativeMotion) {
    struct Case {
        const char* what;
        Vec3 a0, a1;
        float ra;
        Vec3 b0, b1;
        float rb;
        bool hit;
        float t;
    };
    // Head on, a gap of 4 closes by 4 and contact comes at the radius sum 1, so t = 3 / 4. Spheres
    // moving together have a relative path of zero length, which must give a miss while they are
    // apart.
    const Case cases[] = {
        {"fast shot through a still bubble",
         {-10, 0, 0},
         {10, 0, 0},
         0.25f,
         {0, 0, 0},
         {0, 0, 0},
         0.25f,
         true,
         9.5f / 20},
        {"head on, both moving", {-2, 0, 0}, {0, 0, 0}, 0.5f, {2, 0, 0}, {0, 0, 0}, 0.5f, true, 0.75f},
        {"moving together, never closer", {0, 0, 0}, {5, 0, 0}, 0.5f, {2, 0, 0}, {7, 0, 0}, 0.5f, false, 0},
        {"passes beside", {-10, 1.1f, 0}, {10, 1.1f, 0}, 0.5f, {0, 0, 0}, {0, 0, 0}, 0.5f, false, 0},
        {"already overlapping", {0.2f, 0, 0}, {3, 0, 0}, 0.5f, {0, 0, 0}, {0, 0, 0}, 0.5f, true, 0},
        {"stops short", {-10, 0, 0}, {-2, 0, 0}, 0.5f, {0, 0, 0}, {0, 0, 0}, 0.5f, false, 0},
    };
    for (const Case& c : cases) {
        float t = -2;
        bool hit = SweepSpheres(c.a0, c.a1, c.ra, c.b0, c.b1, c.rb, t);
        EXPECT_EQ(hit, c.hit) << c.what;
        if (hit) {
            EXPECT_NEAR(t, c.t, 1e-5f) << c.what;
        }
    }
}

TEST(ShapeQueries, TurnedBoxesOverlapBySeparatingAxes) {
    WorldBox wide = Box({0, 0, 0}, {3, 0.2f, 1});
    EXPECT_TRUE(BoxesOverlap(wide, Box({2.5f, 0, 0}, {0.2f, 0.2f, 1})));
    EXPECT_FALSE(BoxesOverlap(Box({0, 0, 0}, {3, 0.2f, 1}, 90), Box({2.5f, 0, 0}, {0.2f, 0.2f, 1})));
    // Diamond against square: corners apart, though their world bounds overlap.
    EXPECT_FALSE(BoxesOverlap(Box({0, 0, 0}, {1, 1, 1}, 45), Box({1.3f, 1.3f, 0}, {0.5f, 0.5f, 1})));
    // Along the diagonal the diamond's face lies 1 from the origin. The square's near corner is at
    // 0.5 * sqrt(2) = 0.71 here, but at 0.8 * sqrt(2) = 1.13 in the case above.
    EXPECT_TRUE(BoxesOverlap(Box({0, 0, 0}, {1, 1, 1}, 45), Box({1.0f, 1.0f, 0}, {0.5f, 0.5f, 1})));
    EXPECT_FALSE(BoxesOverlap(wide, Box({0, 0, 2.5f}, {1, 1, 1})));
}

TEST(ShapeQueries, RaysSkipShapesHoldingTheirOrigin) {
    RayResult r;
    WorldSphere s{{5, 0, 0}, 1};
    ASSERT_TRUE(RaySphere({0, 0, 0}, {1, 0, 0}, s, r));
    EXPECT_NEAR(r.distance, 4, 1e-5f);
    EXPECT_NEAR(r.normal.x, -1, 1e-5f);
    EXPECT_FALSE(RaySphere({5, 0.5f, 0}, {1, 0, 0}, s, r)) << "inside";
    EXPECT_FALSE(RaySphere({0, 0, 0}, {-1, 0, 0}, s, r)) << "behind";

    WorldBox b = Box({0, 5, 0}, {2, 0.5f, 1});
    ASSERT_TRUE(RayBox({1, 0, 0}, {0, 1, 0}, b, r));
    EXPECT_NEAR(r.distance, 4.5f, 1e-5f);
    EXPECT_NEAR(r.normal.y, -1, 1e-5f);
    EXPECT_FALSE(RayBox({1, 5, 0}, {0, 1, 0}, b, r)) << "inside";
    EXPECT_FALSE(RayBox({1, 4.5f, 0}, {0, -1, 0}, b, r)) << "on the surface, leaving";
    EXPECT_FALSE(RayBox({3, 0, 0}, {0, 1, 0}, b, r)) << "beside";

    // Turned a quarter: now 1 wide and 4 tall; the ray at x = 1 passes beside it.
    EXPECT_FALSE(RayBox({1, 0, 0}, {0, 1, 0}, Box({0, 5, 0}, {2, 0.5f, 1}, 90), r));
    // Upright, the box reaches 2 down from y = 5, so the ray travels 3 and not 4.5.
    ASSERT_TRUE(RayBox({0.25f, 0, 0}, {0, 1, 0}, Box({0, 5, 0}, {2, 0.5f, 1}, 90), r));
    EXPECT_NEAR(r.distance, 3, 1e-4f);
    EXPECT_NEAR(r.normal.y, -1, 1e-4f);
}

}  // namespace
}  // namespace eng
