/*
 * Drives coroutine tasks, delayed calls and the frame clock by stepping a World by hand and
 * checking on which frame things happen. A component starts a task, which runs at once up to its
 * first wait; later calls of Step resume it when the wait is over. Waits are counted in scaled
 * time, so the clock tests at the end pin the rules the waiting tests build on. Tasks end with
 * their body, by handle, or along with the component that started them.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/World.h"

namespace eng {
namespace {

struct Host : Component {
    std::vector<std::string> log;
};

// The order of the members matters: host is created in world, so world must be built first. The
// reference is dead once the object is destroyed and the world has stepped, so tests that destroy
// it must not touch host afterwards.
struct TaskTest : ::testing::Test {
    World world;
    Host& host = world.CreateObject("host").AddComponent<Host>();
    uint64_t Frame() const { return world.Clock().frameCount; }
};

TEST_F(TaskTest, FirstStepRunsInsideStart) {
    // The body takes the host as a parameter instead of capturing it: parameters are kept in the
    // coroutine frame, while captures stay in the lambda object.
    auto body = [](Host& h) -> Task {
        h.log.push_back("first");
        co_await NextFrame{};
        h.log.push_back("second");
    };
    host.StartTask(body(host));
    EXPECT_EQ(host.log, (std::vector<std::string>{"first"}));
    world.Step(1.0f / 60);
    EXPECT_EQ(host.log, (std::vector<std::string>{"first", "second"}));
}

// The waits end exactly on a frame border: 0.5 s at 30 fps is 15 steps of 1/30 s, so a sum falling
// a hair short would give 16. A wait of 0 seconds still gives up the current step and resumes on
// frame 1.
TEST_F(TaskTest, WaitSecondsResumesOnTheFrameTheScaledSumReachesIt) {
    struct Case {
        float fps;
        double seconds;
        uint64_t frame;
    };
    for (Case c :
         {Case{30, 0.5, 15}, Case{60, 0.5, 30}, Case{60, 1.0, 60}, Case{10, 0.3, 3}, Case{60, 0.0, 1}}) {
        // A new world for each row, so that the frame number equals the count of steps taken.
        World w;
        Host& h = w.CreateObject("h").AddComponent<Host>();
        uint64_t resumedAt = 0;
        auto body = [](World& wr, double s, uint64_t& at) -> Task {
            co_await WaitSeconds(s);
            at = wr.Clock().frameCount;
        };
        h.StartTask(body(w, c.seconds, resumedAt));
        // The slowest row needs 60 steps; the limit of 200 turns a task that never resumes into a
        // failed check instead of an endless loop. The 0.1 s step of the 10 fps row is just at the
        // frame time cap.
        for (int i = 0; i < 200 && resumedAt == 0; ++i) w.Step(1.0f / c.fps);
        EXPECT_EQ(resumedAt, c.frame) << c.seconds << " s at " << c.fps << " fps";
    }
}

TEST_F(TaskTest, WaitSecondsNeverResumesAtTimeScaleZero) {
    bool resumed = false;
    auto body = [](bool& r) -> Task {
        co_await WaitSeconds(0.5);
        r = true;
    };
    world.Clock().timeScale = 0;
    host.StartTask(body(resumed));
    // Ten seconds of unscaled time pass without adding to the wait.
    for (int i = 0; i < 600; ++i) world.Step(1.0f / 60);
    EXPECT_FALSE(resumed);
    world.Clock().timeScale = 2;
    // At scale 2 each step counts 2/60 s, so 15 steps make up the 0.5 s.
    for (int i = 0; i < 15; ++i) world.Step(1.0f / 60);
    EXPECT_TRUE(resumed);
}

TEST_F(TaskTest, NestedTaskResumesOuterInTheFrameItEnds) {
    auto inner = [](Host& h) -> Task {
        h.log.push_back("inner start");
        co_await WaitSeconds(0.1);
        h.log.push_back("inner end");
    };
    uint64_t outerResumed = 0, innerEnded = 0;
    // This body uses captures, which are not copied into the coroutine frame, so the lambda object
    // has to outlive the task.
    auto outer = [&](Host& h) -> Task {
        co_await inner(h);
        innerEnded = outerResumed = world.Clock().frameCount;
        h.log.push_back("outer after");
    };
    host.StartTask(outer(host));
    EXPECT_EQ(host.log, (std::vector<std::string>{"inner start"}));
    for (int i = 0; i < 10; ++i) world.Step(1.0f / 30);
    EXPECT_EQ(host.log, (std::vector<std::string>{"inner start", "inner end", "outer after"}));
    // 0.1 s at 30 fps is 3 steps. Going back to the outer task must not cost a fourth.
    EXPECT_EQ(outerResumed, 3u);
}

// Unlike nesting, the awaited task runs on its own under another component and is known to the
// waiter only by its handle. 0.2 s at 30 fps is 6 steps, and the waiter must go on in that same
// step.
TEST_F(TaskTest, WaitingForAnotherTaskResumesInTheFrameItEnds) {
    uint64_t innerEnd = 0, waiterResumed = 0;
    auto inner = [](World& w, uint64_t& end) -> Task {
        co_await WaitSeconds(0.2);
        end = w.Clock().frameCount;
    };
    auto waiter = [](World& w, TaskHandle other, uint64_t& at) -> Task {
        co_await WaitFor(other);
        at = w.Clock().frameCount;
    };
    Host& other = world.CreateObject("other").AddComponent<Host>();
    TaskHandle h = other.StartTask(inner(world, innerEnd));
    host.StartTask(waiter(world, h, waiterResumed));
    for (int i = 0; i < 20; ++i) world.Step(1.0f / 30);
    EXPECT_EQ(innerEnd, 6u);
    EXPECT_EQ(waiterResumed, innerEnd);
    // Waiting for a task that already ended goes on at once.
    bool immediate = false;
    auto late = [](TaskHandle done, bool& flag) -> Task {
        co_await WaitFor(done);
        flag = true;
    };
    host.StartTask(late(h, immediate));
    EXPECT_TRUE(immediate);
}

TEST_F(TaskTest, TaskIsDroppedWithItsOwnerAndItsFrameFreed) {
    // Lives as a local inside the coroutine, so the count drops only when the frame is really
    // destroyed, not merely when the task is no longer resumed.
    struct Guard {
        int* alive;
        explicit Guard(int* a) : alive(a) { ++*alive; }
        ~Guard() { --*alive; }
    };
    int alive = 0;
    int steps = 0;
    auto body = [](int* a, int* s) -> Task {
        Guard g(a);
        while (true) {
            ++*s;
            co_await NextFrame{};
        }
    };
    TaskHandle h = host.StartTask(body(&alive, &steps));
    world.Step(1.0f / 60);
    EXPECT_EQ(alive, 1);
    EXPECT_TRUE(host.IsTaskRunning(h));
    host.Owner().SetActive(false);  // deactivation drops it too
    // Checked without a step in between: deactivation must free the frame at once.
    EXPECT_EQ(alive, 0);
    EXPECT_FALSE(world.Tasks().IsRunning(h));

    // Activating again does not bring the old task back: the count is 1 after a new start, not 2.
    host.Owner().SetActive(true);
    host.StartTask(body(&alive, &steps));
    EXPECT_EQ(alive, 1);
    Destroy(host.Owner());
    world.Step(1.0f / 60);
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(world.Tasks().RunningCount(), 0u);
}

TEST_F(TaskTest, StopByHandleAndSelfDestroyingOwner) {
    int steps = 0;
    auto loop = [](int& s) -> Task {
        while (true) {
            ++s;
            co_await NextFrame{};
        }
    };
    TaskHandle h = host.StartTask(loop(steps));
    world.Step(1.0f / 60);
    host.StopTask(h);
    world.Step(1.0f / 60);
    // One pass inside StartTask and one in the first step; the step after StopTask adds none.
    EXPECT_EQ(steps, 2);

    // A task that destroys its own owner finishes its step safely.
    auto suicide = [](Host& h2) -> Task {
        // Waits one frame so that Destroy is called from within the world's step, while the task
        // itself is being resumed.
        co_await NextFrame{};
        Destroy(h2.Owner());
        h2.log.push_back("still here this frame");
        co_await NextFrame{};
        h2.log.push_back("never");
    };
    host.StartTask(suicide(host));
    // A Ref can be asked whether its target still exists, which the plain reference host can't.
    Ref<Host> ref(host);
    world.Step(1.0f / 60);
    world.Step(1.0f / 60);
    EXPECT_FALSE(ref);
}

TEST_F(TaskTest, SignalResumesAnExternallyArmedWait) {
    TaskHandle armed;
    bool resumed = false;
    auto body = [](TaskHandle& slot, bool& r) -> Task {
        // The wait hands the task's own handle to the callback, and whoever holds it resumes the
        // task later.
        co_await WaitSignal{[&slot](TaskHandle h) { slot = h; }};
        r = true;
    };
    host.StartTask(body(armed, resumed));
    world.Step(1.0f / 60);
    EXPECT_FALSE(resumed);
    // The task goes on inside this call, with no step needed.
    world.Tasks().Signal(armed);
    EXPECT_TRUE(resumed);
}

TEST(Invoke, RunsAfterScaledSecondsAndCanBeCancelled) {
    World world;
    Host& host = world.CreateObject("h").AddComponent<Host>();
    uint64_t ranAt = 0;
    bool cancelledRan = false;
    host.Invoke("go", 0.5f, [&] { ranAt = world.Clock().frameCount; });
    host.Invoke("stop", 0.1f, [&] { cancelledRan = true; });
    EXPECT_TRUE(host.IsInvoking("go"));
    host.CancelInvoke("stop");
    EXPECT_FALSE(host.IsInvoking("stop"));
    for (int i = 0; i < 30; ++i) world.Step(1.0f / 30);
    // 0.5 s at 30 fps is 15 steps; the loop runs 30, so the cancelled call, due after 3, has had
    // ample time to show itself.
    EXPECT_EQ(ranAt, 15u);
    EXPECT_FALSE(cancelledRan);
    EXPECT_FALSE(host.IsInvoking("go"));

    bool orphanRan = false;
    host.Invoke("orphan", 0.1f, [&] { orphanRan = true; });
    // Destroying just the component, not its object, must drop the pending call too.
    Destroy(host);
    for (int i = 0; i < 30; ++i) world.Step(1.0f / 30);
    EXPECT_FALSE(orphanRan);
}

TEST(Clock, CapsAndScalesFrameTime) {
    World world;
    // A step of 0.5 s is cut to 0.1 s, so a long hitch does not become one huge frame.
    world.Step(0.5f);
    EXPECT_FLOAT_EQ(world.Clock().unscaledDeltaTime, 0.1f);
    world.Clock().timeScale = 0.5f;
    world.Step(0.05f);
    EXPECT_FLOAT_EQ(world.Clock().deltaTime, 0.025f);
    // 0.1 s at scale 1 plus 0.05 s at scale 0.5 gives 0.125; the unscaled sum is 0.1 + 0.05 =
    // 0.15.
    EXPECT_NEAR(world.Clock().time, 0.125, 1e-6);
    EXPECT_NEAR(world.Clock().unscaledTime, 0.15, 1e-6);
    Time::SetScale(0);
    world.Step(0.05f);
    EXPECT_EQ(Time::Delta(), 0.0f);
    EXPECT_FLOAT_EQ(Time::UnscaledDelta(), 0.05f);
    // A NaN frame time counts as zero. Added to the sums it would make them NaN for good; instead
    // the unscaled time stays at 0.15 + 0.05 = 0.2.
    world.Step(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(Time::UnscaledDelta(), 0.0f);
    EXPECT_NEAR(world.Clock().unscaledTime, 0.2, 1e-6);
    // A scale that merges or debug keys raise without end stops at the cap; NaN stops time.
    for (auto [asked, got] : {std::pair{1e9f, FrameClock::kMaxTimeScale},
                              {-2.0f, 0.0f},
                              {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                              {3.5f, 3.5f}}) {
        Time::SetScale(asked);
        EXPECT_EQ(Time::Scale(), got) << asked;
    }
}

}  // namespace
}  // namespace eng
