/*
 * Checks an object that follows cubic Bezier routes, and the preview that draws such a route. The
 * fixture builds routes as objects with point children and hands them to a FollowRoute, which
 * reads the four points when a run starts and then moves tParam from 0 to 1 as the world is
 * stepped. At the end of a run routeToGo moves to the next route and wraps to the first. Expected
 * positions come from Route::CurvePoint, fed with the same points or the follower's own tParam.
 * With speedModifier at 0.5, one frame adds 1/120 to t.
 */
#include <gtest/gtest.h>

#include <array>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/effects/FollowRoute.h"
#include "game/effects/Route.h"

namespace {

constexpr float kFrame = 1.0f / 60;

class FollowRouteTest : public ::testing::Test {
protected:
    // A route object whose children are the given points (z as given: the follower ignores it).
    eng::SceneObject& MakeRoute(const char* name, std::initializer_list<eng::Vec3> points) {
        auto& route = world.CreateObject(name);
        // A parent away from the origin shows that the points are taken in world space, not
        // relative to the route.
        route.GetTransform().SetPosition({0, 0, 3});
        for (const eng::Vec3& p : points)
            world.CreateObject("point", &route.GetTransform()).GetTransform().SetPosition(p);
        return route;
    }
    FollowRoute& MakeFollower(std::vector<eng::SceneObject*> routes) {
        auto& obj = world.CreateObject("follower");
        // Far from every route and off z = 0, so it is visible whether the follower has moved the
        // object.
        obj.GetTransform().SetPosition({9, 9, 7});
        auto& f = obj.AddComponent<FollowRoute>();
        for (eng::SceneObject* r : routes) f.routes.emplace_back(r);
        return f;
    }
    eng::Vec3 Position(const FollowRoute& f) const { return f.GetTransform().Position(); }

    eng::World world;
    // Copies of the points used by the routes below; b starts where a ends.
    const std::array<eng::Vec2, 4> a = {eng::Vec2{0, 0}, {1, 2}, {3, 2}, {4, 0}};
    const std::array<eng::Vec2, 4> b = {eng::Vec2{4, 0}, {4, -2}, {0, -2}, {-1, -1}};
};

TEST_F(FollowRouteTest, CurvePointIsTheCubicBezier) {
    EXPECT_EQ(Route::CurvePoint(a, 0), a[0]);
    EXPECT_EQ(Route::CurvePoint(a, 1), a[3]);
    eng::Vec2 mid = Route::CurvePoint(a, 0.5f);
    // At t = 0.5 the four weights are 1/8, 3/8, 3/8 and 1/8, so x is 0.375 + 1.125 + 0.5 = 2 and y
    // is 1.5.
    EXPECT_FLOAT_EQ(mid.x, 0.125f * 0 + 0.375f * 1 + 0.375f * 3 + 0.125f * 4);
    EXPECT_FLOAT_EQ(mid.y, 0.375f * 2 + 0.375f * 2);
}

TEST_F(FollowRouteTest, OneRouteTakesTwoSecondsAndStartsAgainFromItsFirstPoint) {
    auto& route = MakeRoute("route", {{0, 0, 5}, {1, 2, 5}, {3, 2, -5}, {4, 0, 1}});
    auto& f = MakeFollower({&route});

    std::vector<int> restarts;  // frames whose position jumped back toward P0
    eng::Vec3 previous = Position(f);
    // 400 frames leave room for three restarts at roughly 121 to 123 frames each, but not for a
    // fourth.
    for (int frame = 1; frame <= 400; ++frame) {
        world.Step(kFrame);
        eng::Vec3 p = Position(f);
        EXPECT_EQ(p.z, 0.0f) << frame;
        // At frame 119 t is 119/120, the last frame that is surely still inside the first run.
        if (frame <= 119) {
            // Frame k of the first run: t = k × dt × 0.5.
            eng::Vec2 expected = Route::CurvePoint(a, frame * kFrame * 0.5f);
            ASSERT_NEAR(p.x, expected.x, 1e-4f) << frame;
            ASSERT_NEAR(p.y, expected.y, 1e-4f) << frame;
        }
        // Along this curve x grows by at most 4.5 / 120 = 0.0375 a frame, so a drop of more than 3
        // can only be a restart. Frame 1 is left out because the object jumps there from its
        // starting place at x = 9.
        if (frame > 1 && p.x < previous.x - 3.0f) {
            // The run ended at (or just past) P3 and the new one begins next to P0.
            // t may end one step (dt × 0.5) past 1, so the curve's slope there decides the slack.
            EXPECT_NEAR(previous.x, 4.0f, 0.1f);
            EXPECT_NEAR(previous.y, 0.0f, 0.1f);
            EXPECT_NEAR(p.x, 0.0f, 0.05f);
            restarts.push_back(frame);
        }
        previous = p;
    }
    ASSERT_EQ(restarts.size(), 3u);
    // 2 s of travel (120 frames) plus the frame between runs, give or take float summing.
    for (size_t i = 1; i < restarts.size(); ++i) {
        EXPECT_GE(restarts[i] - restarts[i - 1], 120);
        EXPECT_LE(restarts[i] - restarts[i - 1], 123);
    }
    EXPECT_EQ(f.routeToGo, 0);
    EXPECT_FLOAT_EQ(f.speedModifier, 0.5f);
}

TEST_F(FollowRouteTest, TimeScaleZeroHoldsTheObjectWhereItIs) {
    auto& route = MakeRoute("route", {{0, 0}, {1, 2}, {3, 2}, {4, 0}});
    auto& f = MakeFollower({&route});
    for (int i = 0; i < 30; ++i) world.Step(kFrame);
    eng::Vec3 held = Position(f);
    float t = f.tParam;
    // After 30 frames t is about 0.25, so the object is held in the middle of a run.
    ASSERT_GT(t, 0.2f);

    eng::Time::SetScale(0);
    // Five seconds of frames at scale 0 may not add anything, hence the exact comparisons.
    for (int i = 0; i < 300; ++i) world.Step(kFrame);
    EXPECT_EQ(Position(f), held);
    EXPECT_EQ(f.tParam, t);
    EXPECT_EQ(f.routeToGo, 0);

    eng::Time::SetScale(1);
    world.Step(kFrame);
    EXPECT_GT(f.tParam, t);
    EXPECT_NE(Position(f), held);
}

TEST_F(FollowRouteTest, DoubleTimeScaleTravelsARouteInOneSecond) {
    auto& route = MakeRoute("route", {{0, 0}, {1, 2}, {3, 2}, {4, 0}});
    auto& f = MakeFollower({&route});
    eng::Time::SetScale(2);
    // 59 frames at double speed give t = 59/60, about 0.983, just short of the end.
    for (int i = 0; i < 59; ++i) world.Step(kFrame);
    EXPECT_LT(f.tParam, 1.0f);
    EXPECT_GT(f.tParam, 0.95f);
}

TEST_F(FollowRouteTest, RoutesAreTravelledInOrderAndThenFromTheFirstAgain) {
    auto& first = MakeRoute("first", {{0, 0}, {1, 2}, {3, 2}, {4, 0}});
    auto& second = MakeRoute("second", {{4, 0}, {4, -2}, {0, -2}, {-1, -1}});
    auto& f = MakeFollower({&first, &second});
    std::vector<int> order;
    for (int frame = 0; frame < 500; ++frame) {
        world.Step(kFrame);
        // Records the route index only when it changes, so the list shows the order of the runs
        // and not their length.
        if (order.empty() || order.back() != f.routeToGo) order.push_back(f.routeToGo);
        // A window of 0.02 spans more than two steps of 1/120, so each pass over the second route
        // is sampled at least once.
        if (f.routeToGo == 1 && f.tParam > 0.49f && f.tParam < 0.51f) {
            eng::Vec2 expected = Route::CurvePoint(b, f.tParam);
            EXPECT_NEAR(Position(f).x, expected.x, 1e-4f);
            EXPECT_NEAR(Position(f).y, expected.y, 1e-4f);
        }
    }
    // Four runs take at most about 492 frames, so frame 500 falls in the fifth.
    EXPECT_EQ(order, (std::vector<int>{0, 1, 0, 1, 0}));
}

TEST_F(FollowRouteTest, PointsAreReadOncePerRun) {
    auto& route = MakeRoute("route", {{0, 0}, {1, 2}, {3, 2}, {4, 0}});
    auto& f = MakeFollower({&route});
    for (int i = 0; i < 10; ++i) world.Step(kFrame);
    // Moved in mid-run, at t of about 0.083. If the points were read every frame, x would be far
    // off by the check at t of about 0.92.
    route.GetTransform().Child(3)->SetPosition({40, 0, 0});
    for (int i = 0; i < 100; ++i) world.Step(kFrame);
    eng::Vec2 expected = Route::CurvePoint(a, f.tParam);
    EXPECT_NEAR(Position(f).x, expected.x, 1e-4f);
    // The next run uses the moved point.
    while (f.tParam > 0.1f || f.routeTaskAllowed) world.Step(kFrame);
    // Near t = 0.5 the last point has weight 1/8, so moving it from 4 to 40 shifts x by about 4.5,
    // far above the tolerance.
    for (int i = 0; i < 60; ++i) world.Step(kFrame);
    std::array<eng::Vec2, 4> moved = {a[0], a[1], a[2], eng::Vec2{40, 0}};
    EXPECT_NEAR(Position(f).x, Route::CurvePoint(moved, f.tParam).x, 1e-3f);
}

TEST_F(FollowRouteTest, BrokenRoutesAreReportedOnceAndSkipped) {
    eng::LogCapture cap;
    auto& broken = MakeRoute("broken", {{0, 0}, {1, 1}, {2, 2}});
    auto& good = MakeRoute("good", {{0, 0}, {1, 2}, {3, 2}, {4, 0}});
    auto& gone = MakeRoute("gone", {{0, 0}, {1, 2}, {3, 2}, {4, 0}});
    auto& f = MakeFollower({&broken, &good, &gone});
    // Destroyed after it was assigned, so the follower holds a reference to an object that no
    // longer exists.
    world.Destroy(gone);
    // Ten seconds take the follower past the broken routes several times, yet each may be reported
    // only once.
    for (int i = 0; i < 600; ++i) world.Step(kFrame);
    EXPECT_EQ(cap.Count(eng::LogLevel::Warning, "route 0 has fewer than four points"), 1);
    EXPECT_EQ(cap.Count(eng::LogLevel::Warning, "route 2 is missing"), 1);
    EXPECT_EQ(cap.Count(eng::LogLevel::Warning), 2);
    // Only the good route is left, so the object must be on its curve.
    eng::Vec2 expected = Route::CurvePoint(a, f.tParam);
    EXPECT_NEAR(Position(f).x, expected.x, 1e-4f);
}

TEST_F(FollowRouteTest, NoRoutesLeavesTheObjectAlone) {
    eng::LogCapture cap;
    auto& f = MakeFollower({});
    for (int i = 0; i < 30; ++i) world.Step(kFrame);
    EXPECT_EQ(Position(f), eng::Vec3(9, 9, 7));
    EXPECT_EQ(cap.Count(eng::LogLevel::Warning, "no routes to follow"), 1);
}

TEST(RoutePreview, DrawsSpheresAlongTheCurveAndTheTwoArms) {
    eng::World world;
    auto& obj = world.CreateObject("route");
    auto& route = obj.AddComponent<Route>();
    // The points lie at z = 2, but the spheres and lines below are expected at z = 0.
    eng::Vec3 points[] = {{0, 0, 2}, {1, 2, 2}, {3, 2, 2}, {4, 0, 2}};
    for (const eng::Vec3& p : points) {
        auto& point = world.CreateObject("p", &obj.GetTransform());
        point.GetTransform().SetPosition(p);
        route.controlPoints.emplace_back(point);
    }
    RoutePreview preview;
    route.DrawPreview(preview);
    // Twenty steps of 0.05f in single precision overshoot 1, so t = 1 itself is not drawn.
    ASSERT_EQ(preview.spheres.size(), 20u);
    EXPECT_EQ(preview.spheres.front().center, eng::Vec3(0, 0, 0));
    EXPECT_EQ(preview.spheres.front().radius, 0.25f);
    // Drawing leaves the last sampled point in gizmosPosition; at t of about 0.95, x is about
    // 3.84.
    EXPECT_EQ(route.gizmosPosition, preview.spheres.back().center.XY());
    EXPECT_GT(route.gizmosPosition.x, 3.5f);
    ASSERT_EQ(preview.lines.size(), 2u);
    // The arms join the first point to the second and the third to the fourth, not the two middle
    // points.
    EXPECT_EQ(preview.lines[0].from, eng::Vec3(0, 0, 0));
    EXPECT_EQ(preview.lines[0].to, eng::Vec3(1, 2, 0));
    EXPECT_EQ(preview.lines[1].from, eng::Vec3(3, 2, 0));
    EXPECT_EQ(preview.lines[1].to, eng::Vec3(4, 0, 0));

    // With three points there is no cubic curve, so no sphere may be drawn.
    route.controlPoints.pop_back();
    RoutePreview none;
    route.DrawPreview(none);
    EXPECT_TRUE(none.spheres.empty());
}

}  // namespace
