/*
 * Drives a ShakeTransformS by stepping a World at 60 frames a second, and checks where the object
 * stands, when the shake ends and how its delay is bounded. The fixture puts the object at (1, 2,
 * 3) before the component is added, and that position is what the shake snaps back to. The tests
 * pick their axes first, step the world once and then call Begin, so the component has lived
 * through a frame when the shake starts.
 */
#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "game/effects/ShakeTransformS.h"

namespace {

constexpr float kDt = 1.0f / 60;

struct ShakeTransformTest : ::testing::Test {
    eng::World world;
    // Initialised by Make(), which uses world, so it must stay declared after world.
    eng::SceneObject& obj = Make();

    eng::SceneObject& Make() {
        eng::SceneObject& o = world.CreateObject("shaken");
        o.GetTransform().SetPosition({1, 2, 3});
        return o;
    }
};

TEST_F(ShakeTransformTest, DefaultsJitterWithinTheDistanceThenSnapBack) {
    eng::Random::Seed(5);
    auto& s = obj.AddComponent<ShakeTransformS>();
    s.shakeX = s.shakeY = s.shakeZ = true;
    world.Step(kDt);  // a real frame step, as a scene event would find it
    s.Begin();
    int frames = 0;
    bool moved = false;
    // The cap of 100 frames turns a shake that never ends into a failed bound below instead of a
    // hang.
    while (s.IsShaking() && frames < 100) {
        eng::Vec3 p = obj.GetTransform().Position();
        EXPECT_LE(eng::Vec3::Distance(p, {1, 2, 3}), 0.1f + 1e-5f);
        moved = moved || p != eng::Vec3{1, 2, 3};
        world.Step(kDt);
        ++frames;
    }
    EXPECT_TRUE(moved);
    // 0.2 s of frame steps: twelve jitters (float sums may need one more).
    EXPECT_GE(frames, 12);
    EXPECT_LE(frames, 13);
    EXPECT_EQ(obj.GetTransform().Position(), (eng::Vec3{1, 2, 3}));
}

TEST_F(ShakeTransformTest, OnlyTheChosenAxesMove) {
    struct Case {
        bool x, y, z;
    } cases[] = {{false, false, false}, {true, false, false}, {false, true, true}};
    for (const Case& c : cases) {
        auto& s = obj.AddComponent<ShakeTransformS>();
        s.shakeX = c.x;
        s.shakeY = c.y;
        s.shakeZ = c.z;
        world.Step(kDt);
        s.Begin();
        for (int i = 0; i < 6; ++i) {
            eng::Vec3 p = obj.GetTransform().Position();
            // A shaken axis holds exactly the last drawn value, and the others keep their starting
            // coordinate.
            EXPECT_EQ(p.x, c.x ? s.RandomPos().x : 1.0f);
            EXPECT_EQ(p.y, c.y ? s.RandomPos().y : 2.0f);
            EXPECT_EQ(p.z, c.z ? s.RandomPos().z : 3.0f);
            world.Step(kDt);
        }
        // With the six above that makes 26 frames, well past the 12 or 13 a default shake lasts.
        for (int i = 0; i < 20; ++i) world.Step(kDt);
        EXPECT_EQ(obj.GetTransform().Position(), (eng::Vec3{1, 2, 3}));
        eng::Destroy(s);
        world.Step(kDt);
    }
}

TEST_F(ShakeTransformTest, BeginSnapsBackToTheCreationPositionAndStopLeavesItWhereItIs) {
    auto& s = obj.AddComponent<ShakeTransformS>();
    s.shakeX = true;
    // Moved after the component was added, so the creation position and the position at Begin
    // differ: y and z must return to 2 and 3, not stay at 5.
    obj.GetTransform().SetPosition({5, 5, 5});
    world.Step(kDt);
    s.Begin();
    EXPECT_EQ(obj.GetTransform().Position().y, 2);
    EXPECT_EQ(obj.GetTransform().Position().z, 3);
    world.Step(kDt);
    s.Stop();
    eng::Vec3 stopped = obj.GetTransform().Position();
    // Thirty frames are 0.5 s, longer than the whole shake, so a shake still running would have
    // moved the object.
    for (int i = 0; i < 30; ++i) world.Step(kDt);
    EXPECT_FALSE(s.IsShaking());
    EXPECT_EQ(obj.GetTransform().Position(), stopped);
    EXPECT_EQ(stopped.x, s.RandomPos().x);
}

TEST_F(ShakeTransformTest, DelayedStepsCountFrameTimeAndTheDelayIsClamped) {
    auto& s = obj.AddComponent<ShakeTransformS>();
    s.shakeY = true;
    s.SetDelayBetweenShakes(0.05f);
    world.Step(kDt);
    s.Begin();
    int frames = 0;
    while (s.IsShaking() && frames < 200) {
        world.Step(kDt);
        ++frames;
    }
    // Twelve jitters, each waiting 0.05 s (three frames): about 36 frames, not 12.
    EXPECT_GE(frames, 33);
    EXPECT_LE(frames, 40);

    // The delay cannot exceed the shake's time: 5 s is cut to the default 0.2 s, and shortening
    // the time to 0.1 s pulls the delay down with it.
    s.SetDelayBetweenShakes(5.0f);
    EXPECT_FLOAT_EQ(s.DelayBetweenShakes(), 0.2f);
    s.SetTime(0.1f);
    EXPECT_FLOAT_EQ(s.DelayBetweenShakes(), 0.1f);
}

}  // namespace
