/*
 * Steps a world at 60 frames a second to check how shake players move a shared target and give it
 * back. Each player sits on its own object, so several can shake the target at once. Play starts a
 * timed run, while OffsetAt can be asked for any moment without playing.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/World.h"
#include "game/effects/CameraShakePlayer.h"

namespace {

constexpr float kDt = 1.0f / 60;

struct ShakePlayerTest : ::testing::Test {
    eng::World world;
    // Must stay declared after world, which creates the object during member initialisation.
    eng::SceneObject& target = world.CreateObject("camera");
    CameraShakePlayer& Make(float duration, float amplitude, uint32_t seed = 1) {
        auto& p = world.CreateObject("shake").AddComponent<CameraShakePlayer>();
        p.target = &target;
        p.duration = duration;
        p.amplitude = amplitude;
        p.seed = seed;
        return p;
    }
};

TEST_F(ShakePlayerTest, StaysWithinItsFadingAmplitudeAndReturnsToRest) {
    target.GetTransform().SetPosition({1, 2, -10});
    auto& p = Make(0.3f, 0.2f);
    int done = 0;
    p.Play([&] { ++done; });
    float maxEarly = 0, maxLate = 0;
    // Sixteen steps reach about 0.27 s, still inside the 0.3 s shake; the five steps after the
    // loop carry it past the end.
    for (int i = 0; i < 16; ++i) {
        world.Step(kDt);
        float d = eng::Vec3::Distance(target.GetTransform().Position(), {1, 2, -10});
        // The x and y offsets can each reach the amplitude, so the bound is its diagonal, about
        // 0.283.
        EXPECT_LE(d, 0.2f * std::sqrt(2.0f) + 1e-5f);
        if (i < 5) maxEarly = std::max(maxEarly, d);
        if (i >= 12 && p.IsPlaying()) maxLate = std::max(maxLate, d);
        EXPECT_FLOAT_EQ(target.GetTransform().Position().z, -10);
    }
    EXPECT_GT(maxEarly, 0.02f);
    EXPECT_LT(maxLate, maxEarly);
    for (int i = 0; i < 5; ++i) world.Step(kDt);
    EXPECT_FALSE(p.IsPlaying());
    EXPECT_EQ(done, 1);
    EXPECT_EQ(target.GetTransform().Position(), (eng::Vec3{1, 2, -10}));
}

TEST_F(ShakePlayerTest, SameSeedSameShakeAndNoGameRandomnessUsed) {
    auto& a = Make(0.4f, 0.3f, 7);
    auto& b = Make(0.4f, 0.3f, 7);
    auto& c = Make(0.4f, 0.3f, 8);
    for (float t : {0.0f, 0.05f, 0.1f, 0.2f, 0.35f}) {
        EXPECT_EQ(a.OffsetAt(t), b.OffsetAt(t));
        EXPECT_NE(a.OffsetAt(t), c.OffsetAt(t));
    }
    // The offset is zero from the duration onward and before the start.
    EXPECT_EQ(a.OffsetAt(0.4f), eng::Vec3{});
    EXPECT_EQ(a.OffsetAt(-1), eng::Vec3{});
}

TEST_F(ShakePlayerTest, OverlappingPlayersAddUpAndLeaveTheTargetWhereItWas) {
    auto& a = Make(0.3f, 0.2f, 1);
    auto& b = Make(0.5f, 0.1f, 2);
    b.rollDegrees = 2.0f;
    a.Play();
    // The second shake starts about 0.08 s into the first, so they overlap for some 0.2 s.
    for (int i = 0; i < 5; ++i) world.Step(kDt);
    b.Play();
    for (int i = 0; i < 60; ++i) world.Step(kDt);
    EXPECT_FALSE(a.IsPlaying());
    EXPECT_FALSE(b.IsPlaying());
    EXPECT_NEAR(target.GetTransform().Position().Length(), 0, 1e-5f);
    EXPECT_NEAR(eng::Quat::Angle(target.GetTransform().Rotation(), eng::Quat::Identity()), 0, 0.1f);
}

TEST_F(ShakePlayerTest, RunsOnUnscaledTimeAndStopsWhenDisabled) {
    auto& p = Make(0.2f, 0.2f);
    world.Clock().timeScale = 0;
    p.Play();
    // Fifteen steps are 0.25 s of real time, enough to finish a 0.2 s shake although game time
    // stands still.
    for (int i = 0; i < 15; ++i) world.Step(kDt);
    EXPECT_FALSE(p.IsPlaying());

    int done = 0;
    p.Play([&] { ++done; });
    world.Step(kDt);
    // No step follows, so disabling must itself end the shake, call the callback and restore the
    // target.
    p.Owner().SetActive(false);
    EXPECT_FALSE(p.IsPlaying());
    EXPECT_EQ(done, 1);
    EXPECT_EQ(target.GetTransform().Position(), eng::Vec3{});
}

}  // namespace
