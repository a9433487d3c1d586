#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "game/bot/ShotPlanner.h"

namespace {

using B = EBubbleType;

// A straight track across the screen at y = 4, running toward +x; the cannon below it.
class ShotPlannerTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = eng::TrackPath::FromPoints({{-6, 4}, {-2, 4}, {2, 4}, {6, 4}});
        ASSERT_TRUE(path);
        view.path = &*path;
        view.origin = {0, -7.68f};
        view.queueSpeed = 0;
        view.leadSeconds = 0;
        view.wallX = 5.8f;
    }
    // Bubbles at x = x0, x0 + 0.8, ... (the track starts at x = -6).
    void Chain(float x0, std::initializer_list<B> headLast) {
        view.chain.clear();
        std::vector<bot::ChainBubble> tailFirst;
        float x = x0;
        for (B b : headLast) {
            tailFirst.push_back({x + 6.0f, b});
            x += 0.8f;
        }
        // Head first: the bubble furthest along (largest x) comes first.
        view.chain.assign(tailFirst.rbegin(), tailFirst.rend());
    }
    eng::Vec3 Toward(float x, float y) const { return (eng::Vec3{x, y} - view.origin).Normalized(); }

    std::optional<eng::TrackPath> path;
    bot::ShotView view;
};

TEST_F(ShotPlannerTest, TraceFindsTheBubbleInFrontAndItsSide) {
    Chain(-0.8f, {B::B_2, B::B_4, B::B_8});  // at x = -0.8, 0, 0.8; the head is the 8
    auto straight = bot::TraceShot(view, Toward(0, 4));
    EXPECT_EQ(straight.hitIndex, 1);
    // Touched a little to its right, which is the head's side on this track.
    auto right = bot::TraceShot(view, Toward(0.25f, 4));
    EXPECT_EQ(right.hitIndex, 1);
    EXPECT_TRUE(right.frontSide);
    auto left = bot::TraceShot(view, Toward(-0.25f, 4));
    EXPECT_EQ(left.hitIndex, 1);
    EXPECT_FALSE(left.frontSide);
    EXPECT_EQ(bot::TraceShot(view, Toward(-4, 4)).hitIndex, -1);
}

TEST_F(ShotPlannerTest, TraceBouncesOffTheWallsAndBurstsAfterTheLast) {
    Chain(-5.0f, {B::B_2});
    // Steep aims at the right wall that come back over to the bubble at x = -5.
    view.maxBounces = 1;
    int found = 0;
    for (float deg = 20; deg < 80; deg += 0.5f) {
        const float a = deg * 3.14159265f / 180.0f;
        const eng::Vec3 dir{std::cos(a), std::sin(a)};
        view.maxBounces = 1;
        auto once = bot::TraceShot(view, dir);
        if (once.hitIndex != 0) continue;
        ++found;
        EXPECT_EQ(once.bounces, 1);
        view.maxBounces = 0;
        EXPECT_EQ(bot::TraceShot(view, dir).hitIndex, -1) << deg;
    }
    EXPECT_GT(found, 0);
}

TEST_F(ShotPlannerTest, TraceFollowsTheRollingChain) {
    Chain(-0.4f, {B::B_2});
    view.queueSpeed = 3;
    view.leadSeconds = 1;  // the bubble is 3 units further on before the shot even leaves
    EXPECT_EQ(bot::TraceShot(view, Toward(-0.4f, 4)).hitIndex, -1);
    auto plan = bot::PlanShot(view);
    EXPECT_EQ(plan.trace.hitIndex, 0);
    EXPECT_EQ(bot::TraceShot(view, plan.direction).hitIndex, 0);
}

TEST_F(ShotPlannerTest, PlanPrefersTheMergeAndAimsAtTheMiddleOfIt) {
    Chain(-3.2f, {B::B_16, B::B_2, B::B_32, B::B_8, B::B_64, B::B_4, B::B_128, B::B_2});
    view.loaded = B::B_8;
    auto plan = bot::PlanShot(view);
    ASSERT_GE(plan.trace.hitIndex, 0);
    EXPECT_EQ(plan.outcome.merges, 1);
    EXPECT_FALSE(plan.wasted);
    std::vector<B> values;
    for (const auto& b : view.chain) values.push_back(b.type);
    // A degree either way still merges.
    for (float turn : {-1.0f, 1.0f}) {
        const float a = turn * 3.14159265f / 180.0f;
        eng::Vec3 d{plan.direction.x * std::cos(a) - plan.direction.y * std::sin(a),
                    plan.direction.x * std::sin(a) + plan.direction.y * std::cos(a)};
        auto t = bot::TraceShot(view, d);
        ASSERT_GE(t.hitIndex, 0);
        EXPECT_EQ(bot::ResolveShot(values, t.hitIndex, t.frontSide, view.loaded, view.goal).merges, 1)
            << turn;
    }
}

TEST_F(ShotPlannerTest, PlanWastesTheShotRatherThanFeedAChainNearTheEnd) {
    // The head almost at the track's end; nothing of the loaded value anywhere.
    view.chain = {{11.5f, B::B_64}, {10.7f, B::B_16}, {9.9f, B::B_64}};
    view.loaded = B::B_2;
    view.mergeHorizon = 3;
    auto plan = bot::PlanShot(view);
    EXPECT_TRUE(plan.wasted);
    EXPECT_EQ(plan.trace.hitIndex, -1);
    // Early on the same chain is better fed: an insertion that sets up a pair is worth it.
    view.chain = {{3.5f, B::B_4}, {2.7f, B::B_16}, {1.9f, B::B_64}};
    EXPECT_FALSE(bot::PlanShot(view).wasted);
}

TEST_F(ShotPlannerTest, NothingToAimAtGivesNoHit) {
    view.chain.clear();
    EXPECT_EQ(bot::TraceShot(view, {0, 1}).hitIndex, -1);
    EXPECT_EQ(bot::PlanShot(view).trace.hitIndex, -1);
}

}  // namespace
