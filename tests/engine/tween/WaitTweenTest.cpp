/*
 * Checks that a task awaiting a tween resumes when that tween ends, whichever way it ends, and at
 * the right moment. Tasks and tween callbacks append to the same log on a host component, so its
 * contents show the order in which they ran, and frame numbers show when. The host also owns the
 * tasks it starts: destroying it drops them, while the tweens they waited for run on.
 */
#include <functional>
#include <string>
#include <vector>

#include "TweenFixture.h"
#include "engine/tween/WaitTween.h"

namespace eng {
namespace {

using WaitTweenTest = test::TweenFixture;

struct Host : Component {
    std::vector<std::string> log;
    uint64_t resumedAt = 0;
};

// The tween handle is a by-value parameter, so the coroutine frame keeps its own copy while
// suspended. The host is held by reference and has to outlive the task, which holds because the
// task is started on that same host.
Task WaitThenNote(Host& h, Tween t) {
    h.log.push_back("waiting");
    co_await WaitTween(t);
    h.resumedAt = h.GetWorld().Clock().frameCount;
    h.log.push_back("resumed");
}

TEST_F(WaitTweenTest, ResumesTheTaskInTheFrameTheTweenCompletesAfterItsCallback) {
    Host& host = obj.AddComponent<Host>();
    // The scale ends after 15 frames but the appended interval extends the sequence to 0.5 s. A
    // wait that ended with the inner tween would resume at frame 15 instead of 30.
    Sequence s =
        Tweens::NewSequence().Append(Tweens::ScaleTo(tf, 2, 0.25f)).AppendInterval(0.25f).OnComplete([&] {
            host.log.push_back("complete");
        });
    host.StartTask(WaitThenNote(host, s));
    Step(29);
    EXPECT_EQ(host.log, (std::vector<std::string>{"waiting"}));
    Step(1);
    EXPECT_EQ(host.log, (std::vector<std::string>{"waiting", "complete", "resumed"}));
    EXPECT_EQ(host.resumedAt, 30u);
}

TEST_F(WaitTweenTest, ResumesWhenTheTweenEndsAnyOtherWay) {
    struct Case {
        const char* how;
        std::function<void(Tween&, SceneObject&, World&)> end;
        bool atOnce;  // inside the call, rather than in the next tween phase
    };
    // Kill resumes the waiter before it returns, with or without completing. Destroying the target
    // only ends the wait during the next step.
    const Case cases[] = {
        {"killed", [](Tween& t, SceneObject&, World&) { t.Kill(); }, true},
        {"killed completing", [](Tween& t, SceneObject&, World&) { t.Kill(true); }, true},
        {"target destroyed", [](Tween&, SceneObject& target, World& w) { w.Destroy(target); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // The world is shared by the cases, so each one gets a new host with an empty log.
        Host& host = world.CreateObject("host").AddComponent<Host>();
        SceneObject& target = world.CreateObject("target");
        Tween t = Tweens::MoveTo(target.GetTransform(), {1, 0, 0}, 1);
        host.StartTask(WaitThenNote(host, t));
        // The tween needs 60 frames, so it cannot have completed by itself in this test.
        Step(5);
        c.end(t, target, world);
        EXPECT_EQ(host.log.size(), c.atOnce ? 2u : 1u);
        Step(1);
        EXPECT_EQ(host.log, (std::vector<std::string>{"waiting", "resumed"}));
        // One step was taken after the end call, so a task resumed inside that call recorded the
        // frame before the current one.
        EXPECT_EQ(host.resumedAt, c.atOnce ? Frame() - 1 : Frame());
    }
}

// Awaiting an ended tween or an empty handle does not suspend: both log entries are present when
// StartTask returns, with no step in between.
TEST_F(WaitTweenTest, DoesNotWaitForATweenThatHasAlreadyEnded) {
    Host& host = obj.AddComponent<Host>();
    Tween done = Tweens::ScaleTo(tf, 2, 0);
    Step(1);
    ASSERT_FALSE(done.IsActive());
    host.StartTask(WaitThenNote(host, done));
    EXPECT_EQ(host.log, (std::vector<std::string>{"waiting", "resumed"}));
    host.log.clear();
    host.StartTask(WaitThenNote(host, Tween{}));
    EXPECT_EQ(host.log, (std::vector<std::string>{"waiting", "resumed"}));
}

TEST_F(WaitTweenTest, WaitsForOneTweenAfterAnother) {
    // A merge: both bubbles meet, then the task goes on and waits for a shrink.
    Host& host = obj.AddComponent<Host>();
    Transform& a = world.CreateObject("a").GetTransform();
    Transform& b = world.CreateObject("b").GetTransform();
    a.SetPosition({-1, 0, 0});
    b.SetPosition({1, 0, 0});
    // The lambda captures nothing and receives what it needs as parameters. Captures of a
    // coroutine lambda live in the closure object, not in the coroutine frame.
    auto merge = [](Host& h, Transform& x, Transform& y) -> Task {
        // Both moves are inserted at time 0 and so run side by side for 0.2 s, which is 12 frames.
        // The callback at 0.15 s falls on frame 9, before they meet.
        Sequence meet = Tweens::NewSequence()
                            .Insert(0, Tweens::MoveTo(x, {0, 0, 0}, 0.2f).SetEase(Ease::InOutExpo))
                            .Insert(0, Tweens::MoveTo(y, {0, 0, 0}, 0.2f).SetEase(Ease::InOutExpo))
                            .InsertCallback(0.15f, [&h] { h.log.push_back("sound"); });
        co_await WaitTween(meet);
        h.log.push_back("met at " + std::to_string(h.GetWorld().Clock().frameCount));
        // Created when the task resumes in frame 12, it starts counting on the next frame and
        // takes 30, which gives 42.
        co_await WaitTween(Tweens::ScaleTo(x, 0, 0.5f));
        h.log.push_back("shrunk at " + std::to_string(h.GetWorld().Clock().frameCount));
    };
    host.StartTask(merge(host, a, b));
    Step(60);
    EXPECT_EQ(host.log, (std::vector<std::string>{"sound", "met at 12", "shrunk at 42"}));
    EXPECT_EQ(a.Position(), (Vec3{0, 0, 0}));
    EXPECT_EQ(a.LocalScale(), (Vec3{0, 0, 0}));
}

TEST_F(WaitTweenTest, ADroppedTaskIsNotResumedLater) {
    // The host has an object of its own, so destroying it leaves the tween's target alive and the
    // tween runs to its end.
    Host& host = world.CreateObject("host").AddComponent<Host>();
    Tween t = Tweens::ScaleTo(tf, 2, 0.25f);
    host.StartTask(WaitThenNote(host, t));
    Step(5);
    world.Destroy(host.Owner());
    Step(30);  // the tween completes after its waiter's frame was freed
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(tf.LocalScale().x, 2);
}

}  // namespace
}  // namespace eng
