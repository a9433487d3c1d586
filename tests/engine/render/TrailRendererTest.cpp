#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/World.h"
#include "engine/render/DrawList.h"
#include "engine/render/TrailRenderer.h"

namespace eng {
namespace {

constexpr float kDt = 1.0f / 60;

// Moves its object along +x at a fixed speed every update.
struct Mover : Component {
    float speed = 6;
    void OnUpdate() override {
        Vec3 p = GetTransform().Position();
        GetTransform().SetPosition(p + Vec3{speed * Time::Delta(), 0, 0});
    }
};

struct TrailTest : ::testing::Test {
    World world;
    SceneObject& shot = world.CreateObject("shot");
    Mover& mover = shot.AddComponent<Mover>();
    TrailRenderer& trail = shot.AddComponent<TrailRenderer>();

    void Run(float seconds) {
        int frames = int(seconds / kDt + 0.5f);
        for (int i = 0; i < frames; ++i) world.Step(kDt);
    }
};

TEST_F(TrailTest, CoversTheDistanceOfItsTimeAndNoMore) {
    trail.SetTime(0.5f);
    Run(0.25f);
    EXPECT_NEAR(trail.Length(), 6 * 0.25f, 6 * kDt * 1.5f);
    Run(1.0f);
    // Steady state: speed × time, within a frame step.
    EXPECT_NEAR(trail.Length(), 6 * 0.5f, 6 * kDt * 1.5f);
    EXPECT_NEAR(trail.Points().back().position.x, shot.GetTransform().Position().x, 1e-4f);

    // Standing still, the trail shrinks away within its time.
    mover.speed = 0;
    Run(0.6f);
    EXPECT_LT(trail.PointCount(), 2);
    EXPECT_EQ(world.System<DrawList>().Find(trail), nullptr);
}

// Nothing expires while time stands still, so a head that moves then (or runs off to a
// non-finite place) must not add points without end.
TEST_F(TrailTest, AHeadThatMovesInFrozenTimeOrIsNotFiniteAddsNoPoints) {
    trail.SetTime(0.5f);
    Run(0.2f);
    const int points = trail.PointCount();
    world.Clock().timeScale = 0;
    for (int i = 0; i < 1000; ++i) {
        shot.GetTransform().SetPosition({float(i), 0, 0});
        world.Step(kDt);
    }
    EXPECT_LE(trail.PointCount(), points + 1);
    world.Clock().timeScale = 1;
    mover.speed = std::numeric_limits<float>::quiet_NaN();
    Run(1.0f);
    for (const auto& p : trail.Points()) EXPECT_TRUE(std::isfinite(p.position.x));
    EXPECT_LE(trail.PointCount(), 1);
}

TEST_F(TrailTest, FrozenTimeFreezesItAndDrawingFadesToTheTail) {
    trail.SetTime(0.5f);
    trail.SetWidth(0.4f);
    Run(1.0f);
    float length = trail.Length();
    int points = trail.PointCount();
    world.Clock().timeScale = 0;
    Run(1.0f);
    EXPECT_FLOAT_EQ(trail.Length(), length);
    EXPECT_EQ(trail.PointCount(), points);

    auto& list = world.System<DrawList>();
    const DrawItem* item = list.Find(trail);
    ASSERT_NE(item, nullptr);
    auto v = list.Vertices(*item);
    ASSERT_EQ(int(v.size()), points);
    EXPECT_GT(v.back().color.a, 0.9f);   // the head is opaque
    EXPECT_LT(v.front().color.a, 0.1f);  // the tail has faded
    EXPECT_NEAR(v.back().width, 0.4f, 0.05f);
}

TEST_F(TrailTest, ClearsWhenShownAgainAndStopsRecordingWhenNotEmitting) {
    trail.SetTime(1.0f);
    Run(0.5f);
    ASSERT_GT(trail.PointCount(), 2);
    trail.Owner().SetActive(false);
    Run(0.2f);
    trail.Owner().SetActive(true);
    EXPECT_EQ(trail.PointCount(), 0);

    trail.SetEmitting(false);
    Run(0.2f);
    EXPECT_EQ(trail.PointCount(), 0);
}

}  // namespace
}  // namespace eng
