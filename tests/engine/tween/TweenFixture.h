// A world with one object to tween, stepped at a fixed frame time.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/tween/TweenRunner.h"
#include "engine/tween/Tweens.h"

namespace eng::test {

inline void ExpectVecNear(const Vec3& a, const Vec3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

struct TweenFixture : ::testing::Test {
    World world;
    SceneObject& obj = world.CreateObject("obj");
    Transform& tf = obj.GetTransform();
    float frameTime = 1.0f / 60;

    uint64_t Frame() const { return world.Clock().frameCount; }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Step(frameTime);
    }
    // Steps until `done` holds (at most `limit` frames); returns the frame it first held.
    template <class Pred>
    uint64_t StepUntil(Pred done, int limit = 1000) {
        for (int i = 0; i < limit && !done(); ++i) world.Step(frameTime);
        return done() ? Frame() : 0;
    }
};

}  // namespace eng::test
