/*
 * Plays sequences of tweens, intervals and callbacks frame by frame and checks on which frame each
 * part starts, fires or completes. The usual pattern is to build a sequence, step to just before
 * or onto a boundary, and compare values with the timeline worked out by hand. The fixture steps
 * 1/60 s per frame unless a test changes frameTime, so 0.25 s is frame 15. Other tests cover
 * ownership: what happens to held tweens when a sequence is killed, loses its target or is asked
 * to hold something it must refuse.
 */
#include <string>
#include <tuple>
#include <vector>

#include "TweenFixture.h"
#include "engine/core/Log.h"

namespace eng {
namespace {

using test::ExpectVecNear;
using SequenceTest = test::TweenFixture;

// A plain TEST, since each case needs a fresh world stepped at its own rate, with its frame count
// starting over.
TEST(Sequence, InsertsAndCallbacksHappenOnTheFrameTheirTimeIsReached) {
    struct Case {
        float fps;
        // Each number is the first frame at or past the time. At 50 fps, 0.25 s is 12.5 frames and
        // so frame 13, while 0.5 s is exactly frame 25.
        uint64_t tweenStarts, callbackAtQuarter, callbackAtHalf;
    };
    // 7/30 s < 0.25 s <= 8/30 s; 15 frames of 1/30 s reach 0.5 s despite float frame times.
    for (Case c : {Case{30, 8, 8, 15}, Case{60, 15, 15, 30}, Case{50, 13, 13, 25}}) {
        SCOPED_TRACE(testing::Message() << c.fps << " fps");
        World w;
        Transform& t = w.CreateObject("o").GetTransform();
        uint64_t quarter = 0, half = 0, done = 0, started = 0;
        auto frame = [&w] { return w.Clock().frameCount; };
        float value = 0;
        // The getter runs when the tween starts.
        Tween inserted = Tweens::Float(
            t.Owner(),
            [&] {
                // Recording the frame inside the getter reveals when the tween really starts, as
                // it is created before the first frame but must not read its value until 0.25 s.
                started = frame();
                return value;
            },
            [&](float v) { value = v; }, 1, 0.25f);
        Sequence s = Tweens::NewSequence()
                         .Insert(0.25f, inserted)
                         .InsertCallback(0.25f, [&] { quarter = frame(); })
                         .InsertCallback(0.5f, [&] { half = frame(); })
                         .OnComplete([&] { done = frame(); });
        EXPECT_FLOAT_EQ(s.Duration(), 0.5f);
        for (int i = 0; i < 100; ++i) w.Step(1 / c.fps);
        EXPECT_EQ(started, c.tweenStarts);
        EXPECT_EQ(quarter, c.callbackAtQuarter);
        EXPECT_EQ(half, c.callbackAtHalf);
        // Completion comes on the same frame as the last callback, not one frame later.
        EXPECT_EQ(done, c.callbackAtHalf);
        EXPECT_EQ(value, 1);
    }
}

TEST_F(SequenceTest, LaterItemsTakeTheirStartWhereEarlierOnesEnded) {
    // A cannon's recoil: the barrel squashes, stretches and settles on its y scale while the
    // model kicks back and returns; 0.45 s in all.
    Transform& barrel = world.CreateObject("barrel").GetTransform();
    barrel.SetLocalScale({58, 58, 58});
    Vec3 p{0, -7, 0}, up{0, 1, 0};
    tf.SetPosition(p);
    Sequence s = Tweens::NewSequence()
                     .Append(Tweens::ScaleYTo(barrel, 44, 0.25f))
                     .Insert(0, Tweens::MoveTo(tf, p - up * 0.2f, 0.25f).SetEase(Ease::OutQuint))
                     .Append(Tweens::ScaleYTo(barrel, 64, 0.125f))
                     .Append(Tweens::ScaleYTo(barrel, 58, 0.075f))
                     .Insert(0.25f, Tweens::MoveTo(tf, p, 0.125f).SetEase(Ease::InCirc));
    // The appended parts add up to 0.25 + 0.125 + 0.075 s. Both inserted moves end inside that
    // span, at 0.25 and 0.375 s, and so add nothing.
    EXPECT_FLOAT_EQ(s.Duration(), 0.45f);
    Step(15);  // 0.25 s
    EXPECT_NEAR(barrel.LocalScale().y, 44, 1e-3f);
    ExpectVecNear(tf.Position(), p - up * 0.2f);
    Step(1);  // the stretch starts from 44, not from the 58 it had when it was made
    // One frame is 0.1333 of the 0.125 s stretch, which OutQuad turns into 0.2489, so the scale is
    // about 48.98. A start from 58 would give about 59.49, far outside the tolerance.
    EXPECT_NEAR(barrel.LocalScale().y, 44 + 20 * Evaluate(Ease::OutQuad, (1.0f / 60) / 0.125f), 1e-2f);
    EXPECT_EQ(barrel.LocalScale().x, 58);
    // Frame 26 is 0.433 s, just short of the end, so the sequence must still be active.
    Step(10);
    EXPECT_TRUE(s.IsActive());
    Step(1);  // frame 27: 0.45 s
    EXPECT_FALSE(s.IsActive());
    EXPECT_NEAR(barrel.LocalScale().y, 58, 1e-4f);
    ExpectVecNear(tf.Position(), p);
}

TEST_F(SequenceTest, IntervalsPushBackWhatIsAppendedAfterThem) {
    Transform* stars[3];
    for (auto& s : stars) {
        s = &world.CreateObject("star").GetTransform();
        s->SetLocalScale({0, 0, 0});
    }
    bool done = false;
    Sequence s = Tweens::NewSequence()
                     .Append(Tweens::ScaleTo(*stars[0], 0.82f, 0.15f))
                     .Append(Tweens::ScaleTo(*stars[1], 1.0f, 0.15f))
                     .AppendInterval(0.2f)
                     .Append(Tweens::ScaleTo(*stars[2], 0.82f, 0.25f))
                     .OnComplete([&] { done = true; });
    // The third star starts at 0.15 + 0.15 + 0.2 = 0.5 s, which is frame 30, and ends at 0.75 s.
    EXPECT_FLOAT_EQ(s.Duration(), 0.75f);
    Step(29);  // 0.483 s: the first two are done, the third has not begun
    EXPECT_NEAR(stars[0]->LocalScale().x, 0.82f, 1e-5f);
    EXPECT_NEAR(stars[1]->LocalScale().x, 1.0f, 1e-5f);
    EXPECT_EQ(stars[2]->LocalScale().x, 0);
    // Frame 31 is one past the start; on frame 30 itself the tween has barely any time behind it
    // and may still read 0.
    Step(2);
    EXPECT_GT(stars[2]->LocalScale().x, 0);
    // StepUntil reports the frame number of the world, not the steps it took: 31 frames have
    // already passed here.
    EXPECT_EQ(StepUntil([&] { return done; }), 45u);
    EXPECT_NEAR(stars[2]->LocalScale().x, 0.82f, 1e-5f);
}

TEST_F(SequenceTest, PlaysAPausedSequenceItHolds) {
    // A trail flies a path while a goal circle pulses just before it arrives.
    Transform& circle = world.CreateObject("circle").GetTransform();
    Sequence pulse = Tweens::NewSequence()
                         .Append(Tweens::ScaleTo(circle, 1.2f, 0.25f).SetEase(Ease::InOutBounce))
                         .Append(Tweens::ScaleTo(circle, 1.0f, 0.25f).SetEase(Ease::InOutBounce))
                         .Pause();
    std::vector<Vec3> pts = {{0, 0, 0}, {1.5f, 2, 0}, {2, 4, 0}};
    uint64_t done = 0;
    Sequence main = Tweens::NewSequence()
                        .Append(Tweens::FollowPath(tf, pts, 0.5f, 10))
                        .Insert(0.375f, pulse)
                        .OnComplete([&] { done = Frame(); });
    // The pulse lasts 0.5 s and starts at 0.375 s, so it outlasts the 0.5 s path and sets the
    // length of the whole.
    EXPECT_FLOAT_EQ(main.Duration(), 0.875f);
    EXPECT_TRUE(pulse.IsPlaying());  // driven by the outer sequence now
    pulse.Pause();                   // and no longer paused on its own
    Step(22);                        // 0.367 s
    EXPECT_EQ(circle.LocalScale().x, 1);
    // Frame 23, at 0.383 s, is the first past 0.375 s, so by frame 24 the pulse must be moving, in
    // spite of the Pause call above.
    Step(2);
    EXPECT_NE(circle.LocalScale().x, 1);
    Step(6);  // 0.5 s: the trail has arrived
    ExpectVecNear(tf.Position(), pts.back());
    // 0.875 s is 52.5 frames, so frame 53 is the first to reach it.
    EXPECT_EQ(StepUntil([&] { return done != 0; }), 53u);  // 0.875 s
    EXPECT_NEAR(circle.LocalScale().x, 1, 1e-5f);
    EXPECT_FALSE(pulse.IsActive());
}

TEST_F(SequenceTest, KillEndsWhatItHoldsWithOrWithoutCompleting) {
    std::vector<std::string> calls;
    Transform& other = world.CreateObject("other").GetTransform();
    auto build = [&] {
        Tween a = Tweens::MoveLocalTo(tf, {1, 0, 0}, 0.3f).OnComplete([&] { calls.push_back("tween"); });
        Sequence inner = Tweens::NewSequence().Append(Tweens::ScaleTo(other, 2, 0.2f)).OnComplete([&] {
            calls.push_back("inner");
        });
        Sequence s = Tweens::NewSequence()
                         .Append(a)
                         .InsertCallback(0.1f, [&] { calls.push_back("at 0.1"); })
                         .Append(inner)
                         .AppendCallback([&] { calls.push_back("last"); })
                         .OnComplete([&] { calls.push_back("done"); });
        // The handles of the held tweens are returned too, so that the test can see them end along
        // with the outer sequence.
        return std::tuple{s, a, inner};
    };

    auto [s1, a1, inner1] = build();
    // Three frames are 0.05 s, before the callback at 0.1 s, so no call has been made when the
    // kill comes.
    Step(3);
    s1.Kill();
    EXPECT_FALSE(s1.IsActive());
    EXPECT_FALSE(a1.IsActive());
    EXPECT_FALSE(inner1.IsActive());
    // A further second is longer than the whole 0.5 s timeline, so anything left running would
    // have reported by now.
    Step(60);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(world.System<TweenRunner>().ActiveCount(), 0u);

    // The first round stopped partway, so both transforms are put back before the second.
    tf.SetLocalPosition({});
    other.SetLocalScale({1, 1, 1});
    auto [s2, a2, inner2] = build();
    Step(3);
    s2.Kill(true);
    // Completing goes item by item, not by end time: the first tween would end at 0.3 s, yet it
    // reports before the callback at 0.1 s. The sequence's own completion comes last.
    EXPECT_EQ(calls, (std::vector<std::string>{"tween", "at 0.1", "inner", "last", "done"}));
    EXPECT_EQ(tf.LocalPosition().x, 1);
    EXPECT_EQ(other.LocalScale().x, 2);
    EXPECT_FALSE(a2.IsActive());
}

TEST_F(SequenceTest, GoesOnWhenOneOfItsTweensLosesItsTarget) {
    // Two bubbles meet in the middle; one is destroyed on the way.
    SceneObject& b1 = world.CreateObject("b1");
    SceneObject& b2 = world.CreateObject("b2");
    b1.GetTransform().SetPosition({-1, 0, 0});
    b2.GetTransform().SetPosition({1, 0, 0});
    int callbacks = 0, completions = 0;
    Tween moveB1 = Tweens::MoveTo(b1.GetTransform(), {0, 0, 0}, 0.5f).SetEase(Ease::InOutExpo);
    Sequence s = Tweens::NewSequence()
                     .Insert(0, moveB1)
                     .Insert(0, Tweens::MoveTo(b2.GetTransform(), {0, 0, 0}, 0.5f).SetEase(Ease::InOutExpo))
                     .InsertCallback(0.375f, [&] { ++callbacks; })
                     .OnComplete([&] { ++completions; });
    // Ten frames are 0.167 s, so the callback at 0.375 s is still ahead when the object goes.
    Step(10);
    world.Destroy(b1);
    EXPECT_FALSE(moveB1.IsActive());
    EXPECT_TRUE(s.IsActive());
    // The timeline keeps its full 0.5 s, so losing one tween neither shortens nor stalls it.
    EXPECT_EQ(StepUntil([&] { return completions > 0; }), 30u);
    EXPECT_EQ(callbacks, 1);
    ExpectVecNear(b2.GetTransform().Position(), {0, 0, 0});
}

TEST_F(SequenceTest, WithATargetItDiesWithIt) {
    int calls = 0;
    Transform& other = world.CreateObject("other").GetTransform();
    // This tween animates another object, which survives; only the sequence's target is destroyed
    // below.
    Tween held = Tweens::ScaleTo(other, 2, 1);
    Sequence s =
        Tweens::NewSequence(obj).Append(held).AppendCallback([&] { ++calls; }).OnComplete([&] { ++calls; });
    Step(10);
    world.Destroy(obj);
    EXPECT_FALSE(s.IsActive());
    EXPECT_FALSE(held.IsActive());  // ends with the sequence that holds it
    Step(100);
    EXPECT_EQ(calls, 0);
    // The 110 frames in all exceed the tween's 1 s, so a scale below 2 shows that it really
    // stopped.
    EXPECT_LT(other.LocalScale().x, 2);
}

TEST_F(SequenceTest, RefusesToHoldATweenTwiceOrItself) {
    LogCapture log;
    Tween t = Tweens::ScaleTo(tf, 2, 0.5f);
    Sequence a = Tweens::NewSequence().Append(t);
    Sequence b = Tweens::NewSequence().Append(t);
    EXPECT_EQ(log.Count(LogLevel::Error, "one sequence only"), 1);
    // The refused tween adds no time, so b stays empty while a keeps t.
    EXPECT_EQ(b.Duration(), 0);
    Sequence outer = Tweens::NewSequence().Append(a);
    // outer already holds a, so this would close a loop through two sequences; the next line tries
    // the direct case.
    a.Append(outer);
    a.Append(a);
    EXPECT_EQ(log.Count(LogLevel::Error, "hold itself"), 2);
    Tween ended = Tweens::ScaleTo(tf, 1, 0);
    // A tween of zero duration needs a frame to end, and only then can the append below be refused
    // for that reason.
    Step(2);
    outer.Append(ended);
    EXPECT_EQ(log.Count(LogLevel::Warning, "already ended"), 1);
    EXPECT_FALSE(b.IsActive());  // empty: ended on its first frame
    // The refused appends leave the timeline as it was: t's 0.5 s inside a, inside outer, which is
    // frame 30.
    EXPECT_EQ(StepUntil([&] { return !outer.IsActive(); }), 30u);
}

TEST_F(SequenceTest, ALongFrameRunsEveryItemItCrossesInOrder) {
    std::vector<std::string> calls;
    tf.SetLocalScale({58, 58, 58});
    Sequence s = Tweens::NewSequence()
                     .Append(Tweens::ScaleYTo(tf, 44, 0.025f).OnComplete([&] { calls.push_back("44"); }))
                     .AppendCallback([&] { calls.push_back("between"); })
                     .Append(Tweens::ScaleYTo(tf, 64, 0.025f).OnComplete([&] { calls.push_back("64"); }))
                     .Append(Tweens::ScaleYTo(tf, 58.5f, 0.025f).OnComplete([&] { calls.push_back("58.5"); }))
                     .OnComplete([&] { calls.push_back("done"); });
    // The three tweens take 0.075 s together, so one frame of 0.1 s crosses all of them.
    frameTime = 0.1f;
    Step();
    EXPECT_FALSE(s.IsActive());
    // Each item has to finish before the next begins, because the next tween takes its start from
    // the value the last one left.
    EXPECT_EQ(calls, (std::vector<std::string>{"44", "between", "64", "58.5", "done"}));
    // The target 58.5 differs from the initial 58, so the check can't pass on an untouched scale.
    EXPECT_EQ(tf.LocalScale().y, 58.5f);
}

TEST_F(SequenceTest, EmptyAndIntervalOnlySequencesComplete) {
    uint64_t empty = 0, interval = 0;
    Tweens::NewSequence().OnComplete([&] { empty = Frame(); });
    Tweens::NewSequence().AppendInterval(0.5f).OnComplete([&] { interval = Frame(); });
    Step(40);
    // Even with nothing to wait for, completion comes with the first frame, not while the sequence
    // is being built, so OnComplete can still be attached.
    EXPECT_EQ(empty, 1u);
    EXPECT_EQ(interval, 30u);
}

TEST_F(SequenceTest, APausedSequenceHoldsAndItsDelayCounts) {
    bool done = false;
    Sequence s = Tweens::NewSequence()
                     .Append(Tweens::MoveLocalTo(tf, {1, 0, 0}, 0.25f))
                     .SetDelay(0.25f)
                     .OnComplete([&] { done = true; });
    // Frame 14 is 0.233 s, still inside the 0.25 s delay, so the pause interrupts the delay
    // itself.
    Step(14);
    EXPECT_EQ(tf.LocalPosition().x, 0);
    s.Pause();
    Step(60);
    EXPECT_FALSE(done);
    s.Play();
    // Delay and move take 30 frames together: 14 before the pause and 16 after it. With the 60
    // paused frames, which count for nothing, that makes 90.
    EXPECT_EQ(StepUntil([&] { return done; }), 90u);
}

}  // namespace
}  // namespace eng
