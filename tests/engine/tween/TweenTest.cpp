/*
 * Drives tweens through a world stepped one frame at a time and checks the values they write, the
 * state of their handles and the frame on which their callbacks run. Time is counted in frames:
 * the fixture steps 1/60 s, so a tween of 0.5 s should end on its 30th step. Tweens made through
 * the factory functions are advanced by the world's step, while the returned handles only refer to
 * them and may outlive both the tween and the world. Comparisons with a tolerance are for values
 * on the way; end values are mostly compared exactly.
 */
#include <cmath>
#include <functional>
#include <vector>

#include "TweenFixture.h"
#include "engine/core/Log.h"

namespace eng {
namespace {

using test::ExpectVecNear;
using TweenTest = test::TweenFixture;

TEST(Tween, CompletesOnTheFrameItsDurationIsReached) {
    struct Case {
        float fps;
        float seconds;
        uint64_t frame;
    };
    // The expected frame is the duration times the frame rate, so 1/3 s at 60 fps gives 20 and 0.3
    // s at 10 fps gives 3. Neither step length is exact in a float, so rounding in the summed time
    // must not push completion one frame later. A zero duration still waits for the first step.
    for (Case c : {Case{60, 0.5f, 30}, Case{30, 0.5f, 15}, Case{60, 0.25f, 15}, Case{10, 0.3f, 3},
                   Case{60, 0.0f, 1}, Case{60, 1.0f / 3, 20}}) {
        // Expected frames are absolute, so each case needs a world whose frame count starts
        // afresh.
        World w;
        Transform& t = w.CreateObject("o").GetTransform();
        std::vector<uint64_t> calls;
        Tween tw = Tweens::MoveTo(t, {10, 0, 0}, c.seconds).OnComplete([&] {
            calls.push_back(w.Clock().frameCount);
        });
        // The longest case ends at frame 30; the steps beyond it would expose a completion
        // callback that runs twice.
        for (int i = 0; i < 100; ++i) w.Step(1 / c.fps);
        ASSERT_EQ(calls.size(), 1u) << c.seconds << " s at " << c.fps << " fps";
        EXPECT_EQ(calls[0], c.frame) << c.seconds << " s at " << c.fps << " fps";
        EXPECT_EQ(t.Position(), (Vec3{10, 0, 0}));
        EXPECT_FALSE(tw.IsActive());
    }
}

// OutQuad is 1 - (1 - t)^2, which gives 0.4375 at a quarter of the time and 0.75 at half. InQuad
// is t^2, giving 0.0625 at a quarter.
TEST_F(TweenTest, EasesByOutQuadUnlessToldOtherwise) {
    Tween a = Tweens::MoveLocalTo(tf, {10, 0, 0}, 1);
    Transform& other = world.CreateObject("other").GetTransform();
    Tweens::MoveLocalTo(other, {10, 0, 0}, 1).SetEase(Ease::InQuad);
    Step(15);  // 0.25 s
    EXPECT_NEAR(tf.LocalPosition().x, 10 * 0.4375f, 1e-3f);
    EXPECT_NEAR(other.LocalPosition().x, 10 * 0.0625f, 1e-3f);
    Step(15);
    EXPECT_NEAR(tf.LocalPosition().x, 7.5f, 1e-3f);
    EXPECT_TRUE(a.IsPlaying());
}

TEST_F(TweenTest, EachTransformTweenWritesOnlyItsValue) {
    struct Case {
        const char* name;
        std::function<Tween(Transform&)> make;
        Vec3 localPosition, localScale;
    };
    // The child starts at local position (1, 1, 1) with scale (2, 2, 2), so a component that
    // differs from those in the expected values is one the tween wrote. The world move ends at
    // local x = -5 because the parent sits at x = 5 and the target is the world origin.
    const Case cases[] = {
        {"MoveTo (world)",
         [](Transform& t) {
             return Tweens::MoveTo(t, {0, 0, 0}, 0.5f);
         },
         {-5, 0, 0},
         {2, 2, 2}},
        {"MoveLocalTo",
         [](Transform& t) {
             return Tweens::MoveLocalTo(t, {1, 2, 3}, 0.5f);
         },
         {1, 2, 3},
         {2, 2, 2}},
        {"MoveLocalZTo", [](Transform& t) { return Tweens::MoveLocalZTo(t, 7, 0.5f); }, {1, 1, 7}, {2, 2, 2}},
        {"ScaleTo", [](Transform& t) { return Tweens::ScaleTo(t, 3, 0.5f); }, {1, 1, 1}, {3, 3, 3}},
        {"ScaleYTo", [](Transform& t) { return Tweens::ScaleYTo(t, 0.5f, 0.5f); }, {1, 1, 1}, {2, 0.5f, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& parent = world.CreateObject("parent");
        parent.GetTransform().SetPosition({5, 0, 0});
        Transform& child = world.CreateObject("child", &parent.GetTransform()).GetTransform();
        child.SetLocalPosition({1, 1, 1});
        child.SetLocalScale({2, 2, 2});
        Tween t = c.make(child);
        // Thirty steps are exactly the 0.5 s that each case asks for.
        Step(30);
        EXPECT_FALSE(t.IsActive());
        ExpectVecNear(child.LocalPosition(), c.localPosition);
        ExpectVecNear(child.LocalScale(), c.localScale);
    }
}

TEST_F(TweenTest, TakesItsStartValueWhenItStartsAfterItsDelay) {
    Tween t = Tweens::MoveLocalTo(tf, {10, 0, 0}, 0.5f).SetDelay(0.5f);
    Step(10);
    tf.SetLocalPosition({4, 0, 0});  // moved by someone else during the delay
    Step(20);                        // 0.5 s: the delay is over, the tween starts from 4
    EXPECT_NEAR(tf.LocalPosition().x, 4, 1e-4f);
    Step(15);  // halfway
    // The tween has run 0.25 s of its 0.5 s, and OutQuad at one half is 0.75, so x is 4 + 6 * 0.75
    // = 8.5. A start value taken at creation would have given 7.5.
    EXPECT_NEAR(tf.LocalPosition().x, 4 + 6 * 0.75f, 1e-3f);
    Step(15);
    EXPECT_EQ(tf.LocalPosition().x, 10);
    EXPECT_FALSE(t.IsActive());
}

// Covers three ways to lose a target: its own object is destroyed, its parent object is destroyed,
// or the component it is bound to is destroyed. None of them may run the completion callback.
TEST_F(TweenTest, DiesSilentlyWithItsTarget) {
    struct Part : Component {};
    float value = 0;  // what the part's tween drives; it outlives the part
    SceneObject& parent = world.CreateObject("parent");
    Transform& child = world.CreateObject("child", &parent.GetTransform()).GetTransform();
    Part& part = world.CreateObject("holder").AddComponent<Part>();
    int callbacks = 0;
    Tween own = Tweens::MoveTo(tf, {10, 0, 0}, 1).OnComplete([&] { ++callbacks; });
    Tween ofChild = Tweens::ScaleTo(child, 5, 1).OnComplete([&] { ++callbacks; });
    Tween ofPart = Tweens::Float(
                       part, [&] { return value; }, [&](float v) { value = v; }, 10, 1)
                       .OnComplete([&] { ++callbacks; });
    Step(10);
    float reached = value;
    // The value must have moved by now, or the later check that it stayed put would prove nothing.
    ASSERT_GT(reached, 0);
    world.Destroy(obj);
    world.Destroy(parent);
    world.Destroy(static_cast<Component&>(part));
    EXPECT_FALSE(own.IsActive());  // at once: a tween does not outlive a Destroy call
    Step(1);
    EXPECT_FALSE(ofChild.IsActive());
    EXPECT_FALSE(ofPart.IsActive());
    // Only 50 frames were left to run, so a surviving tween would have reached its end and called
    // back within these steps.
    Step(100);
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(value, reached);
    EXPECT_EQ(world.System<TweenRunner>().ActiveCount(), 0u);
}

TEST_F(TweenTest, TimeScaleZeroFreezesItAndTwoDoublesItsSpeed) {
    Tween t = Tweens::MoveLocalTo(tf, {10, 0, 0}, 0.5f).SetEase(Ease::Linear);
    Step(15);
    world.Clock().timeScale = 0;
    Step(600);
    EXPECT_NEAR(tf.LocalPosition().x, 5, 1e-3f);
    EXPECT_TRUE(t.IsActive());
    world.Clock().timeScale = 2;
    // Read in a statement of its own because StepUntil advances the frame count, and the two
    // arguments of the comparison have no fixed order between them.
    uint64_t before = Frame();
    // At double speed a step covers 1/30 s, so 0.25 s takes 7.5 steps and the tween ends on the
    // eighth.
    EXPECT_EQ(StepUntil([&] { return !t.IsActive(); }), before + 8);  // 0.25 s left at double speed
    EXPECT_EQ(tf.LocalPosition().x, 10);
}

TEST_F(TweenTest, PauseHoldsItAndPlayGoesOn) {
    Tween t = Tweens::MoveLocalTo(tf, {10, 0, 0}, 0.5f).SetEase(Ease::Linear);
    Step(10);
    t.Pause();
    float held = tf.LocalPosition().x;
    Step(100);
    EXPECT_EQ(tf.LocalPosition().x, held);
    EXPECT_TRUE(t.IsActive());
    EXPECT_FALSE(t.IsPlaying());
    t.Play();
    EXPECT_TRUE(t.IsPlaying());
    uint64_t resumed = Frame();
    // Ten of the 30 frames were used before the pause and the 100 paused ones do not count, which
    // leaves 20.
    EXPECT_EQ(StepUntil([&] { return !t.IsActive(); }), resumed + 20);
}

// A plain Kill leaves the value where it is and skips the completion callback. Kill(true) writes
// the end value and runs the callback once, both inside the call.
TEST_F(TweenTest, KillStopsWhereItIsOrJumpsToTheEnd) {
    int calls = 0;
    Tween stopped = Tweens::MoveLocalTo(tf, {10, 0, 0}, 1).OnComplete([&] { ++calls; });
    Step(10);
    float x = tf.LocalPosition().x;
    stopped.Kill();
    stopped.Kill(true);  // already gone: nothing happens
    // Long enough for the whole 1 s duration, so a tween that was still running would change x.
    Step(60);
    EXPECT_EQ(tf.LocalPosition().x, x);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(stopped.IsActive());

    Tween finished = Tweens::ScaleTo(tf, 4, 1).OnComplete([&] { ++calls; });
    finished.Kill(true);  // before it ever ran
    EXPECT_EQ(tf.LocalScale(), (Vec3{4, 4, 4}));
    EXPECT_EQ(calls, 1);
    Step(60);
    EXPECT_EQ(calls, 1);

    Tween none;  // a handle to nothing accepts every call
    // The callback given here is dropped with the rest: the count is still 1 after Kill(true).
    none.Pause().Play().SetEase(Ease::InBack).SetDelay(1).OnComplete([&] { ++calls; });
    none.Kill(true);
    EXPECT_FALSE(none.IsActive());
    EXPECT_EQ(none.Duration(), 0);
    EXPECT_EQ(calls, 1);
}

// Float takes its start value from the getter, here 2, so halfway to 6 is 4. Color is given its
// start value as an argument and has no getter.
TEST_F(TweenTest, FloatAndColourGoThroughTheirSetters) {
    float value = 2;
    Rgba colour;
    Tween f = Tweens::Float(
                  obj, [&] { return value; }, [&](float v) { value = v; }, 6, 1)
                  .SetEase(Ease::Linear);
    Tweens::Color(
        obj, Rgba::Black(), Rgba{1, 0.5f, 0, 0}, [&](Rgba c) { colour = c; }, 1)
        .SetEase(Ease::OutBack);
    Step(30);
    EXPECT_NEAR(value, 4, 1e-3f);
    // OutBack overshoots at the halfway point (1.0877); channels stay within 0..1.
    EXPECT_EQ(colour.r, 1);
    // Green stands at about 0.544, past its end value of 0.5 but below 1. The limit is therefore
    // the channel range, not the end value.
    EXPECT_NEAR(colour.g, 0.5f * 1.087697f, 1e-3f);
    EXPECT_EQ(colour.a, 0);
    Step(30);
    EXPECT_EQ(value, 6);
    EXPECT_EQ(colour, (Rgba{1, 0.5f, 0, 0}));
    EXPECT_FALSE(f.IsActive());
}

TEST_F(TweenTest, CurveServesAsItsEasing) {
    // Out to the end value and back: the curve's last value, 0, is where the tween ends.
    AnimationCurve there_and_back({{0, 0, 2, 2}, {0.5f, 1, 0, 0}, {1, 0, -2, -2}});
    Tween t = Tweens::MoveLocalTo(tf, {10, 0, 0}, 1).SetCurve(there_and_back);
    Step(15);
    // A quarter of the way is the middle of the first curve segment. The two key values contribute
    // 0.5 and the starting slope of 2 over a segment 0.5 long adds 0.125, so the curve gives
    // 0.625.
    EXPECT_NEAR(tf.LocalPosition().x, 6.25f, 1e-2f);
    Step(15);
    EXPECT_NEAR(tf.LocalPosition().x, 10, 1e-3f);
    Step(30);
    EXPECT_EQ(tf.LocalPosition().x, 0);
    EXPECT_FALSE(t.IsActive());

    LogCapture log;
    // The first tween left x at 0, so the fallback easing should reach 10 * 0.75 = 7.5 after half
    // a second.
    Tweens::MoveLocalTo(tf, {10, 0, 0}, 1).SetCurve(AnimationCurve());
    EXPECT_EQ(log.Count(LogLevel::Warning, "curve without keys"), 1);
    Step(30);
    EXPECT_NEAR(tf.LocalPosition().x, 7.5f, 1e-3f);  // still OutQuad
}

TEST_F(TweenTest, BadTimesAreReportedAndTreatedAsZero) {
    LogCapture log;
    int calls = 0;
    Tweens::MoveLocalTo(tf, {1, 0, 0}, -1).OnComplete([&] { ++calls; });
    // NaN compares false with every number, so a check for "less than zero" alone would let it
    // through.
    Tweens::ScaleTo(tf, 2, NAN).SetDelay(-3).OnComplete([&] { ++calls; });
    EXPECT_EQ(log.Count(LogLevel::Warning, "duration"), 2);
    EXPECT_EQ(log.Count(LogLevel::Warning, "delay"), 1);
    Step(1);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(tf.LocalPosition().x, 1);
    EXPECT_EQ(tf.LocalScale().x, 2);
}

TEST_F(TweenTest, OldHandlesStayDeadWhenTheirRecordIsReused) {
    TweenRunner& runner = world.System<TweenRunner>();
    // Lasts six frames, so after ten steps its record is free for the next tween.
    Tween first = Tweens::MoveLocalTo(tf, {1, 0, 0}, 0.1f);
    Step(10);
    ASSERT_FALSE(first.IsActive());
    Tween second = Tweens::MoveLocalTo(tf, {5, 0, 0}, 1);
    EXPECT_EQ(runner.PoolSize(), 1u);  // the record was reused
    first.Kill();
    first.Pause();
    EXPECT_FALSE(first.IsActive());
    EXPECT_TRUE(second.IsPlaying());
    // Both handles refer to the same record, so equality has to depend on more than which record
    // it is.
    EXPECT_FALSE(first == second);
}

TEST(Tween, HandlesFromAnEndedWorldFindNothing) {
    Tween old;
    {
        // The inner scope ends the world and its runner while the handle lives on, so the handle
        // must be answered without reaching into the destroyed runner.
        World w;
        old = Tweens::MoveTo(w.CreateObject("a").GetTransform(), {1, 0, 0}, 1);
        EXPECT_TRUE(old.IsActive());
    }
    EXPECT_FALSE(old.IsActive());
    World w;
    Transform& t = w.CreateObject("b").GetTransform();
    Tween fresh = Tweens::MoveTo(t, {1, 0, 0}, 1);  // same slot in a new runner
    EXPECT_FALSE(old.IsActive());
    old.Kill();
    EXPECT_TRUE(fresh.IsActive());
}

TEST_F(TweenTest, CallbacksMayMakeAndKillTweens) {
    Transform& other = world.CreateObject("other").GetTransform();
    Tween victim = Tweens::ScaleTo(other, 3, 1);
    Tween next;
    std::vector<Tween> crowd;
    // Completion callbacks run while the runner is going through its tweens. Killing one and
    // adding 101 here must not disturb that pass, even if the pool's storage moves as it grows.
    Tweens::MoveLocalTo(tf, {1, 0, 0}, 0.1f).OnComplete([&] {
        victim.Kill();
        next = Tweens::MoveLocalTo(tf, {2, 0, 0}, 0.1f);
        for (int i = 0; i < 100; ++i) crowd.push_back(Tweens::ScaleYTo(other, 1, 0.5f));  // grows the pool
    });
    Step(6);
    EXPECT_FALSE(victim.IsActive());
    EXPECT_TRUE(next.IsActive());
    EXPECT_EQ(tf.LocalPosition().x, 1);  // the new one starts counting on the next frame
    Step(6);
    EXPECT_EQ(tf.LocalPosition().x, 2);
    Step(30);
    for (const Tween& t : crowd) EXPECT_FALSE(t.IsActive());
}

}  // namespace
}  // namespace eng
