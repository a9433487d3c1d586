#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "game/gameplay/AngleUtils.h"
#include "game/gameplay/LineOfSight.h"
#include "game/gameplay/LineUtils.h"

namespace {

constexpr float kTol = 1e-3f;
constexpr float kTan30 = 0.57735027f;
constexpr float kTan60 = 1.7320508f;

// The default camera: x from −5.4 to 5.4, y from −9.6 to 9.6, 100 pixels to a unit.
class AimingLine : public ::testing::Test {
protected:
    eng::World world;
    eng::Camera* camera = nullptr;
    LineOfSight* line = nullptr;
    eng::LineRenderer* renderer = nullptr;
    eng::SceneObject* burst = nullptr;

    void SetUp() override {
        eng::SceneObject& cam = world.CreateObject("Main Camera");
        cam.SetTag(eng::Camera::kMainCameraTag);
        cam.GetTransform().SetPosition({0, 0, -10});
        camera = &cam.AddComponent<eng::Camera>();
        eng::SceneObject& obj = world.CreateObject("Line");
        line = &obj.AddComponent<LineOfSight>();
        renderer = &obj.AddComponent<eng::LineRenderer>();
        burst = &world.CreateObject("Burst", &obj.GetTransform());
        burst->SetActive(false);
        line->_lineRenderer = renderer;
        line->_burstIconObj = burst;
    }
    eng::Vec3 Screen(eng::Vec3 w) { return camera->WorldToScreen(w); }
    // Aims from `origin` toward the world point `toward`.
    std::vector<eng::Vec3> Aim(eng::Vec3 origin, eng::Vec3 toward, int limit) {
        line->Init(origin, "Bubble", limit, 0.5f);
        line->UpdateScreenSpaceLineOfSightEnd(Screen(toward));
        return line->GetPositions();
    }
    eng::SceneObject& Obstacle(eng::Vec3 at, const char* tag) {
        eng::SceneObject& o = world.CreateObject("Obstacle");
        o.SetTag(tag);
        o.GetTransform().SetPosition(at);
        o.AddComponent<eng::SphereCollider>(0.4f);
        return o;
    }
};

void ExpectNear(eng::Vec3 a, eng::Vec3 b) {
    EXPECT_NEAR(a.x, b.x, kTol);
    EXPECT_NEAR(a.y, b.y, kTol);
    EXPECT_NEAR(a.z, b.z, kTol);
}

}  // namespace

TEST_F(AimingLine, StraightUpFindsTheWallParallelAndLeavesThroughTheTop) {
    auto p = Aim({0, -7.68f, 0}, {0, 0, 0}, 1);
    ASSERT_EQ(p.size(), 3u);
    ExpectNear(p[0], {0, -7.68f, 0});
    ExpectNear(p[1], {0, 9.6f, 0});
    ExpectNear(p[2], {0, 9.6f, 0});  // the top point is listed twice
    EXPECT_FALSE(burst->ActiveSelf());
}

TEST_F(AimingLine, RayAtSixtyDegreesBouncesAndLeavesThroughTheTop) {
    const eng::Vec3 o{0, -7.68f, 0};
    auto p = Aim(o, o + eng::Vec3{1, kTan60, 0}, 1);
    ASSERT_EQ(p.size(), 4u);
    const eng::Vec3 wall{5.4f, -7.68f + 5.4f * kTan60, 0};
    ExpectNear(p[1], wall);
    // Leaves the wall at 120 degrees and reaches the top before the left wall.
    ExpectNear(p[2], {wall.x - (9.6f - wall.y) / kTan60, 9.6f, 0});
    ExpectNear(p[3], p[2]);
    EXPECT_FALSE(burst->ActiveSelf());
}

TEST_F(AimingLine, ShallowRayBurstsOnTheSecondWall) {
    const eng::Vec3 o{0, -7.68f, 0};
    auto p = Aim(o, o + eng::Vec3{1, kTan30, 0}, 1);
    ASSERT_EQ(p.size(), 4u);
    const eng::Vec3 right{5.4f, -7.68f + 5.4f * kTan30, 0};
    const eng::Vec3 left{-5.4f, right.y + 10.8f * kTan30, 0};
    ExpectNear(p[1], right);
    ExpectNear(p[2], left);
    // Then on toward the far end of the reflected ray, 90 units from the first wall.
    ExpectNear(p[3],
               right + eng::Vec3{std::cos(150 * eng::kDegToRad), std::sin(150 * eng::kDegToRad), 0} * 90.0f);
    EXPECT_TRUE(burst->ActiveSelf());
    ExpectNear(burst->GetTransform().Position(), left);
}

TEST_F(AimingLine, WithNoBouncesTheFirstWallBurstsAndTheLineTurnsBackToTheTouch) {
    const eng::Vec3 o{0, -7.68f, 0};
    const eng::Vec3 touch = o + eng::Vec3{1, kTan30, 0};
    auto p = Aim(o, touch, 0);
    ASSERT_EQ(p.size(), 3u);
    ExpectNear(p[1], {5.4f, -7.68f + 5.4f * kTan30, 0});
    ExpectNear(p[2], touch);
    EXPECT_TRUE(burst->ActiveSelf());
}

// From the centred cannon a ray going down bounces as the shot does, keeping its downward
// course, and leaves through the bottom edge; it never turns up at a wall.
TEST_F(AimingLine, ARayGoingDownBouncesDownwardAndLeavesThroughTheBottom) {
    const eng::Vec3 o{0, 0, 0};
    auto p = Aim(o, o + eng::Vec3{1, -1, 0}, 1);
    ASSERT_EQ(p.size(), 4u);
    ExpectNear(p[1], {5.4f, -5.4f, 0});
    ExpectNear(p[2], {5.4f - 4.2f, -9.6f, 0});
    ExpectNear(p[3], p[2]);
    EXPECT_FALSE(burst->ActiveSelf());
    // Shallower, it meets the second wall first and bursts there.
    p = Aim(o, o + eng::Vec3{1, -kTan30, 0}, 1);
    ASSERT_EQ(p.size(), 4u);
    ExpectNear(p[1], {5.4f, -5.4f * kTan30, 0});
    ExpectNear(p[2], {-5.4f, -16.2f * kTan30, 0});
    EXPECT_TRUE(burst->ActiveSelf());
}

TEST_F(AimingLine, ChainBubbleStopsTheLineOtherCollidersDoNot) {
    Obstacle({0, 0, 0}, "Bubble");
    auto p = Aim({0, -7.68f, 0}, {0, -5, 0}, 1);
    ASSERT_EQ(p.size(), 2u);
    ExpectNear(p[1], {0, -0.4f, 0});
    EXPECT_FALSE(burst->ActiveSelf());
    // A first hit on anything else is ignored, and hides what lies behind it.
    Obstacle({0, -3, 0}, "Untagged");
    p = Aim({0, -7.68f, 0}, {0, -5, 0}, 1);
    ASSERT_EQ(p.size(), 3u);
    ExpectNear(p[1], {0, 9.6f, 0});
}

// Drawn points lie at most 0.6 apart, evenly, ending on the corner point.
TEST_F(AimingLine, SegmentsAreDrawnInEvenStepsOfAtMostPointSix) {
    struct Case {
        float length;
        int points;
    };
    for (Case c : {Case{1.5f, 3}, Case{0.5f, 1}, Case{0.59f, 1}, Case{0.61f, 2}, Case{3.0f, 5}}) {
        SCOPED_TRACE(c.length);
        const eng::Vec3 o{1, 9.6f - c.length, 0};
        Aim(o, o + eng::Vec3{0, 0.1f, 0}, 1);
        // The origin, the segment's points, then the top point once more.
        ASSERT_EQ(renderer->GetPositionCount(), 1 + c.points + 1);
        for (int k = 1; k <= c.points; ++k)
            ExpectNear(renderer->GetPosition(k), o + eng::Vec3{0, c.length * float(k) / float(c.points), 0});
    }
}

TEST_F(AimingLine, ResetEmptiesAndInitAnchors) {
    Aim({0, -7.68f, 0}, {1, 1, 0}, 1);
    line->Reset();
    EXPECT_TRUE(line->GetPositions().empty());
    EXPECT_EQ(renderer->GetPositionCount(), 0);
    line->Init({2, 3, 5}, "Bubble", 2, 0.5f);
    ASSERT_EQ(line->GetPositions().size(), 1u);
    ExpectNear(line->GetPositions()[0], {2, 3, 0});
    EXPECT_EQ(renderer->GetPositionCount(), 1);
    line->SetColor(eng::Rgba(1, 0, 0, 1));
    EXPECT_EQ(renderer->StartColor(), eng::Rgba(1, 0, 0, 1));
    EXPECT_EQ(renderer->EndColor(), eng::Rgba(1, 0, 0, 1));
}

TEST_F(AimingLine, DotsScrollWithGameTimeAndStopWhenItIsFrozen) {
    world.Step(1.0f / 60);
    world.Step(1.0f / 60);
    const float moving = renderer->GetMaterial().TextureOffset().x;
    EXPECT_NEAR(moving, float(-2.5 * eng::Time::Now()), 1e-5f);
    EXPECT_LT(moving, 0.0f);
    eng::Time::SetScale(0);
    world.Step(1.0f / 60);
    EXPECT_FLOAT_EQ(renderer->GetMaterial().TextureOffset().x, moving);
}

TEST(AngleUtils, Angle360MeasuresClockwiseFromUp) {
    const eng::Vec3 up{0, 1, 0}, right{1, 0, 0};
    EXPECT_NEAR(AngleUtils::Angle360(up, {1, 0, 0}, right), 90.0f, 1e-4f);
    EXPECT_NEAR(AngleUtils::Angle360(up, {-1, 0, 0}, right), 270.0f, 1e-4f);
    EXPECT_NEAR(AngleUtils::Angle360(up, {0, -1, 0}, right), 180.0f, 1e-4f);
    EXPECT_NEAR(AngleUtils::Angle360(up, {1, 1, 0}, right), 45.0f, 1e-4f);
    EXPECT_FLOAT_EQ(AngleUtils::Angle({0, 0, 0}, up), 0.0f);
}

TEST(LineUtils, IntersectsCrossingLinesAndRefusesParallelAndSkewOnes) {
    eng::Vec3 p;
    ASSERT_TRUE(LineUtils::LineLineIntersection(p, {0, 0, 0}, {1, 1, 0}, {4, 0, 0}, {0, 1, 0}));
    ExpectNear(p, {4, 4, 0});
    EXPECT_FALSE(LineUtils::LineLineIntersection(p, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}));
    ExpectNear(p, {0, 0, 0});
    EXPECT_FALSE(LineUtils::LineLineIntersection(p, {0, 0, 0}, {1, 0, 0}, {0, 1, 1}, {0, 0, 1}));
    // The same skew pair meets once flattened into the play plane.
    ASSERT_TRUE(LineUtils::LineLine2DIntersection(p, {0, 0, 0}, {1, 0, 0}, {0, 1, 1}, {0, 1, 1}));
    ExpectNear(p, {0, 0, 0});
}
