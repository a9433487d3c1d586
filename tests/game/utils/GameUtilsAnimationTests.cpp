/*
 * Plays a scale clip on an object, then checks that GameUtils::stopAndResetAnimation returns the
 * object to the clip's first key and leaves nothing playing.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/ui/Animator.h"
#include "game/utils/GameUtils.h"

namespace {

using Korvo::Utils::GameUtils;

TEST(GameUtilsAnimation, StopAndResetShowsTheFirstPoseAndStandsStill) {
    eng::World world;
    eng::SceneObject& obj = world.CreateObject("hand");
    auto& animator = obj.AddComponent<eng::Animator>();
    eng::AnimationClip clip("grow", 1.0f, true);
    clip.Key("", eng::AnimProperty::Scale, 0, {0.5f, 0.5f, 0.5f})
        .Key("", eng::AnimProperty::Scale, 1, {2, 2, 2});
    animator.AddState("grow", clip);
    animator.Play("grow");
    // Thirty steps of 1/60 end halfway between the keys 0.5 and 2, so the assertion below proves
    // that the pose has moved before the reset.
    for (int i = 0; i < 30; ++i) world.Step(1.0f / 60);
    ASSERT_GT(obj.GetTransform().LocalScale().x, 1.0f);

    GameUtils::stopAndResetAnimation(obj.GetTransform());
    EXPECT_FLOAT_EQ(obj.GetTransform().LocalScale().x, 0.5f);
    EXPECT_FALSE(animator.IsPlaying("grow"));
    // A clip that was still running would change the scale again here.
    for (int i = 0; i < 30; ++i) world.Step(1.0f / 60);
    EXPECT_FLOAT_EQ(obj.GetTransform().LocalScale().x, 0.5f);

    // An object without animators is left alone.
    eng::SceneObject& plain = world.CreateObject("plain");
    GameUtils::stopAndResetAnimation(plain);
    EXPECT_EQ(plain.GetTransform().LocalScale(), eng::Vec3::One());
}

}  // namespace
