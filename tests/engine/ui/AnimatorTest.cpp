/*
 * Plays animation clips through an animator and checks both the normalised time it reports and the
 * pose it writes to its object or to children found by path. Play sets a pose at once, and later
 * steps of the world advance it. Normalised time is elapsed time divided by clip length and is not
 * limited to 1, so it also counts the loops of a looping clip. The steps are 1/60 s, so 15 of them
 * are half of a 0.5 s clip.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/ui/Animator.h"
#include "tests/engine/ui/UiTestUtil.h"

namespace eng {
namespace {

using test::ExpectNear;
using test::MakeCanvas;
using test::MakeRect;

// Each member is built from the ones above it, the canvas from the world and the popup from the
// canvas, so the declaration order matters.
struct AnimatorTest : ::testing::Test {
    World world;
    Canvas& canvas = MakeCanvas(world);
    UiRect& popup = MakeRect(world, canvas.GetTransform(), {});
    Animator& anim = popup.Owner().AddComponent<Animator>();

    // OUT follows the path of IN backwards, so the pose of IN at time t equals that of OUT at 1 -
    // t.
    AnimatorTest() {
        AnimationClip in("IN", 0.5f);
        in.Key("", AnimProperty::Position, 0, {0, -1000, 0}).Key("", AnimProperty::Position, 0.5f, {0, 0, 0});
        AnimationClip out("OUT", 0.5f);
        out.Key("", AnimProperty::Position, 0, {0, 0, 0})
            .Key("", AnimProperty::Position, 0.5f, {0, -1000, 0});
        anim.AddState("IN", std::move(in));
        anim.AddState("OUT", std::move(out));
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) world.Step(test::kDt);
    }
};

TEST_F(AnimatorTest, PlayedStateReportsNormalisedTimeAndPosesTheElement) {
    EXPECT_EQ(anim.CurrentStateName(), "");
    ASSERT_TRUE(anim.Play("IN"));
    EXPECT_EQ(anim.CurrentStateName(), "IN");
    EXPECT_EQ(anim.NormalizedTime(), 0);
    ExpectNear(popup.AnchoredPosition(), {0, -1000}, 1e-3f, "the start pose is set at once");

    Steps(15);
    EXPECT_NEAR(anim.NormalizedTime(), 0.5f, 1e-4f);
    ExpectNear(popup.AnchoredPosition(), {0, -500}, 0.5f);
    Steps(15);
    EXPECT_NEAR(anim.NormalizedTime(), 1.0f, 1e-4f);
    // This makes 45 steps, or 0.75 s of a 0.5 s clip, hence 1.5. The clip does not loop, so the
    // pose stays on its last key while the time goes on.
    Steps(15);
    EXPECT_NEAR(anim.NormalizedTime(), 1.5f, 1e-4f) << "keeps counting past the end";
    ExpectNear(popup.AnchoredPosition(), {0, 0}, 1e-3f, "and holds the last pose");
}

TEST_F(AnimatorTest, PlayingAnotherStateFromAMirroredTimeSwitchesAtOnce) {
    anim.Play("IN");
    Steps(9);  // 0.3 of the way in
    ASSERT_NEAR(anim.NormalizedTime(), 0.3f, 1e-4f);
    // At 0.3 of IN the popup stands at y = -700, and OUT passes the same height at 0.7. Starting
    // there reverses the movement without a visible jump.
    ASSERT_TRUE(anim.Play("OUT", 1 - anim.NormalizedTime()));
    EXPECT_TRUE(anim.IsPlaying("OUT"));
    EXPECT_FALSE(anim.IsPlaying("IN"));
    EXPECT_NEAR(anim.NormalizedTime(), 0.7f, 1e-4f);
    ExpectNear(popup.AnchoredPosition(), {0, -700}, 0.5f);
}

// A failed Play must leave the current state alone, so a misspelt name does not stop what is
// already running.
TEST_F(AnimatorTest, UnknownStateIsLoggedAndChangesNothing) {
    LogCapture cap;
    anim.Play("IN");
    EXPECT_FALSE(anim.Play("tutorial"));
    EXPECT_EQ(cap.Count(LogLevel::Warning, "has no state \"tutorial\""), 1);
    EXPECT_EQ(anim.CurrentStateName(), "IN");
}

TEST(Animator, LoopingStateWrapsItsPoseAndDrivesAChildByPath) {
    World world;
    SceneObject& root = world.CreateObject("Tutorial");
    // The inner call creates Rig under the root and Hand is then placed under Rig, which gives the
    // path "Rig/Hand" relative to the object that carries the animator.
    SceneObject& hand =
        world.CreateObject("Hand", &world.CreateObject("Rig", &root.GetTransform()).GetTransform());
    Animator& anim = root.AddComponent<Animator>();
    AnimationClip clip("tutorial", 1.0f, true);
    clip.Key("Rig/Hand", AnimProperty::Position, 0, {-2, 0, 0})
        .Key("Rig/Hand", AnimProperty::Position, 1, {2, 0, 0})
        .Key("Rig/Hand", AnimProperty::Scale, 0, {1, 1, 1})
        .Key("Rig/Hand", AnimProperty::Scale, 0.5f, {2, 2, 2}, Ease::InOutQuad)
        .Key("Rig/Hand", AnimProperty::Scale, 1, {1, 1, 1});
    anim.AddState("tutorial", std::move(clip));
    anim.Play("tutorial");
    for (int i = 0; i < 90; ++i) world.Step(test::kDt);
    // Ninety steps of a 1 s clip give 1.5. The time is reported unwrapped, but the pose is taken
    // at 0.5, where x is midway between -2 and 2 and the scale is at its middle key.
    EXPECT_NEAR(anim.NormalizedTime(), 1.5f, 1e-3f);
    EXPECT_NEAR(hand.GetTransform().LocalPosition().x, 0, 1e-2f) << "half way through the second loop";
    EXPECT_NEAR(hand.GetTransform().LocalScale().x, 2, 1e-2f);
    for (int i = 0; i < 15; ++i) world.Step(test::kDt);
    // Time is now 1.75, so the pose is taken at 0.75, midway between the keys with scale 2 and
    // scale 1.
    EXPECT_NEAR(hand.GetTransform().LocalScale().x, 1.5f, 1e-2f) << "in-out quad is half way at the middle";
}

TEST(Animator, UnscaledAnimatorRunsWhileTimeIsFrozen) {
    World world;
    SceneObject& a = world.CreateObject("A");
    SceneObject& b = world.CreateObject("B");
    Animator& scaled = a.AddComponent<Animator>();
    Animator& unscaled = b.AddComponent<Animator>();
    unscaled.SetUnscaledTime(true);
    for (Animator* anim : {&scaled, &unscaled}) {
        AnimationClip spin("spin", 1);
        spin.Key("", AnimProperty::Rotation, 0, {0, 0, 0}).Key("", AnimProperty::Rotation, 1, {0, 0, 90});
        // Adding a state moves the clip away, so the loop builds a new one for each animator.
        anim->AddState("spin", std::move(spin));
        anim->Play("spin");
    }
    world.Clock().timeScale = 0;
    for (int i = 0; i < 30; ++i) world.Step(test::kDt);
    EXPECT_EQ(scaled.NormalizedTime(), 0);
    EXPECT_NEAR(unscaled.NormalizedTime(), 0.5f, 1e-4f);
    // Half of the turn from 0 to 90 degrees. The world was stepped with a time scale of 0, so only
    // real frame time can have moved it.
    EXPECT_NEAR(b.GetTransform().LocalRotation().AngleZ(), 45, 1e-2f);
}

TEST(Animator, DefaultStatePlaysWhenEnabledAndAlphaKeysFadeTheElement) {
    World world;
    Canvas& canvas = MakeCanvas(world);
    UiRect& panel = MakeRect(world, canvas.GetTransform(), {});
    // The object is switched off before the animator is added, so setting the default state starts
    // nothing yet. Activating the object is what plays it.
    panel.Owner().SetActive(false);
    Animator& anim = panel.Owner().AddComponent<Animator>();
    AnimationClip fade("fade", 0.5f);
    // Alpha keys use only the first component of their value; the other two are left at 0.
    fade.Key("", AnimProperty::Alpha, 0, {0, 0, 0}).Key("", AnimProperty::Alpha, 0.5f, {1, 0, 0});
    anim.AddState("fade", std::move(fade));
    anim.SetDefaultState("fade");
    EXPECT_EQ(anim.CurrentStateName(), "");
    panel.Owner().SetActive(true);
    EXPECT_EQ(anim.CurrentStateName(), "fade");
    // No step has run since activation, so the first key's pose must have been applied during
    // SetActive.
    EXPECT_EQ(panel.Alpha(), 0);
    for (int i = 0; i < 15; ++i) world.Step(test::kDt);
    EXPECT_NEAR(panel.Alpha(), 0.5f, 1e-3f);
}

TEST(Animator, MissingTargetIsLoggedAndTheRestStillAnimates) {
    World world;
    LogCapture cap;
    SceneObject& obj = world.CreateObject("Panel");
    Animator& anim = obj.AddComponent<Animator>();
    AnimationClip clip("IN", 1);
    clip.Key("Nowhere", AnimProperty::Scale, 0, {0, 0, 0}).Key("", AnimProperty::Scale, 1, {3, 3, 3});
    anim.AddState("IN", std::move(clip));
    // Starting at normalised time 1 applies the end pose at once, so no step is needed. The track
    // with the unknown path is reported and skipped, while the one with the empty path still
    // scales the animator's own object.
    anim.Play("IN", 1);
    EXPECT_EQ(cap.Count(LogLevel::Warning, "has no object \"Nowhere\""), 1);
    EXPECT_NEAR(obj.GetTransform().LocalScale().x, 3, 1e-4f);
}

}  // namespace
}  // namespace eng
