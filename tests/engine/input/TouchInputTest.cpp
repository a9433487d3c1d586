/*
 * Feeds raw touch events into TouchInput, steps a World and compares what the listeners heard.
 * Pushed events wait in a queue until the next step, which turns them into finger state and
 * reports Down, Update and Up before components update. Most checks compare lines of text that a
 * recording listener wrote, so both the content and the order of events count. The later tests
 * cover listeners that change or die, fingers played from a script, and a recorded run that must
 * replay to the same lines.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/input/TouchInput.h"

namespace eng {
namespace {

constexpr float kDt = 1.0f / 60;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The stream prints whole floats without a decimal point, so a position reads "(100,200)" in the
// expected lines.
std::string Describe(const char* what, const Finger& f) {
    std::ostringstream s;
    s << what << " #" << f.index << " id" << f.id << " (" << f.screenPosition.x << "," << f.screenPosition.y
      << ")";
    return s.str();
}

// Writes every event it hears, with the frame, into a shared log.
struct Recorder {
    TouchInput& input;
    std::vector<std::string> log;
    std::vector<TouchInput::ListenerId> ids;
    // The listeners capture this, so a Recorder must stay at its address while its world can still
    // step. The name is copied into n because a structured binding can't be captured directly
    // before C++20.
    explicit Recorder(TouchInput& in) : input(in) {
        for (auto [ev, name] : {std::pair{FingerEvent::Down, "down"},
                                std::pair{FingerEvent::Update, "update"}, std::pair{FingerEvent::Up, "up"}})
            ids.push_back(
                input.Subscribe(ev, [this, n = name](const Finger& f) { log.push_back(Describe(n, f)); }));
    }
    // Leaves the log empty, so each check sees only what happened since the one before.
    std::vector<std::string> Take() { return std::exchange(log, {}); }
};

// Each member is initialised from the one above it, so their order must stay. The recorder
// subscribes before a test body runs and therefore before any listener a test adds.
struct TouchInputTest : ::testing::Test {
    World world;
    TouchInput& input = world.System<TouchInput>();
    Recorder rec{input};
};

TEST_F(TouchInputTest, FingerGoesDownUpdatesEveryFrameAndGoesUp) {
    input.PushDown(7, {100, 200});
    EXPECT_TRUE(rec.log.empty()) << "raw events wait for the next input phase";
    world.Step(kDt);
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"down #0 id7 (100,200)", "update #0 id7 (100,200)"}));
    // The pointer is kept over the next steps and read again while the finger is down. After the
    // finger goes up the lookup gives null, and the old pointer must not be used.
    const Finger* f = input.FindFinger(7);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->down);
    EXPECT_EQ(f->startScreenPosition, Vec2(100, 200));
    EXPECT_EQ(f->lastScreenPosition, Vec2(100, 200));
    EXPECT_EQ(f->downFrame, world.Clock().frameCount);

    // Of several moves in a frame only the last position is reported, and the delta spans the
    // whole frame: (120,210) - (100,200) = (20,10).
    input.PushMove(7, {110, 200});
    input.PushMove(7, {120, 210});
    world.Step(kDt);
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"update #0 id7 (120,210)"})) << "one update per frame";
    EXPECT_EQ(f->lastScreenPosition, Vec2(100, 200));
    EXPECT_EQ(f->ScreenDelta(), Vec2(20, 10));

    world.Step(kDt);
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"update #0 id7 (120,210)"})) << "updates while it rests";
    // With no new event the last position catches up with the current one, so the delta falls back
    // to zero instead of repeating.
    EXPECT_EQ(f->ScreenDelta(), Vec2(0, 0));

    // A copy, because the finger is no longer in the list once the step is over. The frame in
    // which it goes up brings no Update, only the Up with the final position.
    Finger seenAtUp;
    input.Subscribe(FingerEvent::Up, [&](const Finger& fg) { seenAtUp = fg; });
    input.PushUp(7, {130, 220});
    world.Step(kDt);
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"up #0 id7 (130,220)"}));
    EXPECT_FALSE(seenAtUp.down);
    EXPECT_EQ(seenAtUp.startScreenPosition, Vec2(100, 200));
    EXPECT_EQ(input.FindFinger(7), nullptr);
    world.Step(kDt);
    EXPECT_TRUE(rec.Take().empty());
}

TEST_F(TouchInputTest, FingerEventsComeBeforeTheFramesUpdates) {
    // Writes into the recorder's log, so the order between finger events and component updates
    // shows in a single list.
    struct Watcher : Component {
        std::vector<std::string>* log = nullptr;
        void OnUpdate() override { log->push_back("component update"); }
    };
    world.CreateObject("w").AddComponent<Watcher>().log = &rec.log;
    // The first step gets the watcher's own first update out of the way; its line is thrown away.
    world.Step(kDt);
    rec.Take();
    input.PushDown(0, {1, 2});
    world.Step(kDt);
    EXPECT_EQ(rec.Take(),
              (std::vector<std::string>{"down #0 id0 (1,2)", "update #0 id0 (1,2)", "component update"}));
}

// The id is given by the caller, the index is the lowest slot not in use. Events are handled in
// the order pushed: the mouse goes up first and frees index 0, so finger 42 takes it in the same
// frame, while finger 40 keeps index 1.
TEST_F(TouchInputTest, FingersTakeTheLowestFreeIndexAndTheMouseIsOne) {
    input.PushDown(TouchInput::kMouseFingerId, {5, 5});
    input.PushDown(40, {6, 6});
    input.PushDown(41, {7, 7});
    world.Step(kDt);
    EXPECT_EQ(input.Fingers().size(), 3u);
    EXPECT_EQ(input.FindFinger(TouchInput::kMouseFingerId)->index, 0);
    EXPECT_EQ(input.FindFinger(41)->index, 2);
    input.PushUp(TouchInput::kMouseFingerId, {5, 5});
    input.PushDown(42, {8, 8});
    world.Step(kDt);
    EXPECT_EQ(input.FindFinger(42)->index, 0);
    EXPECT_EQ(input.FindFinger(40)->index, 1);
}

TEST_F(TouchInputTest, StrangeInputIsLoggedOrIgnoredAndNeverReachesListeners) {
    // One row per odd input: the events pushed, the warnings expected, the lines the listeners
    // hear and the state of finger 1 afterwards. The position is not compared when the finger is
    // gone.
    struct Case {
        const char* what;
        std::vector<std::tuple<int, TouchPhase, Vec2>>
            events;  // all in one frame, finger 1 already down at (10,10)
        int warnings;
        std::vector<std::string> heard;
        bool finger1Down;
        Vec2 finger1At;
    };
    // A bad position drops a Down or a Move, but an Up still lifts the finger, at its last good
    // position, so that it can't stay stuck. In "up twice" the first Up lifts at (11,11); the
    // second finds no finger and gives the one warning.
    const Case cases[] = {
        {"up without down", {{2, TouchPhase::Up, {5, 5}}}, 1, {"update #0 id1 (10,10)"}, true, {10, 10}},
        {"move of an unknown finger",
         {{2, TouchPhase::Move, {5, 5}}},
         0,
         {"update #0 id1 (10,10)"},
         true,
         {10, 10}},
        {"down at NaN", {{2, TouchPhase::Down, {kNaN, 5}}}, 1, {"update #0 id1 (10,10)"}, true, {10, 10}},
        {"move to NaN", {{1, TouchPhase::Move, {5, kNaN}}}, 1, {"update #0 id1 (10,10)"}, true, {10, 10}},
        {"move to infinity",
         {{1, TouchPhase::Move, {std::numeric_limits<float>::infinity(), 0}}},
         1,
         {"update #0 id1 (10,10)"},
         true,
         {10, 10}},
        {"up at NaN lifts it where it was",
         {{1, TouchPhase::Up, {kNaN, kNaN}}},
         1,
         {"up #0 id1 (10,10)"},
         false,
         {}},
        {"second down is a move",
         {{1, TouchPhase::Down, {30, 40}}},
         1,
         {"update #0 id1 (30,40)"},
         true,
         {30, 40}},
        {"up twice",
         {{1, TouchPhase::Up, {11, 11}}, {1, TouchPhase::Up, {12, 12}}},
         1,
         {"up #0 id1 (11,11)"},
         false,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world per row, so no finger or pending event carries over into the next.
        World w;
        auto& in = w.System<TouchInput>();
        Recorder r(in);
        in.PushDown(1, {10, 10});
        w.Step(kDt);
        r.Take();
        // Starts after the setup, so only the warnings of this row are counted.
        LogCapture cap;
        for (auto [id, phase, pos] : c.events) in.Push(id, phase, pos);
        w.Step(kDt);
        EXPECT_EQ(cap.Count(LogLevel::Warning, "TouchInput"), c.warnings);
        EXPECT_EQ(r.Take(), c.heard);
        const Finger* f = in.FindFinger(1);
        EXPECT_EQ(f != nullptr, c.finger1Down);
        if (f) {
            EXPECT_EQ(f->screenPosition, c.finger1At);
        }
        // Finger 2 never went down properly in any row, so it must not exist.
        EXPECT_EQ(in.FindFinger(2), nullptr);
    }
}

// There are two separate limits: how many fingers can be down, and how many raw events can wait
// for one frame. Each refused finger gives a warning of its own, a flood of events just one.
TEST_F(TouchInputTest, FingersBeyondTheLimitAndFloodsAreDropped) {
    LogCapture cap;
    for (int i = 0; i < TouchInput::kMaxFingers + 2; ++i) input.PushDown(i, {float(i), 0});
    world.Step(kDt);
    EXPECT_EQ(int(input.Fingers().size()), TouchInput::kMaxFingers);
    EXPECT_EQ(cap.Count(LogLevel::Warning, "fingers"), 2);

    cap.Clear();
    for (size_t i = 0; i < TouchInput::kMaxQueuedEvents + 10; ++i) input.PushMove(0, {float(i), 1});
    world.Step(kDt);
    EXPECT_EQ(cap.Count(LogLevel::Warning, "too many touch events"), 1);
    // Counting from 0, the last event that fits has x = kMaxQueuedEvents - 1; the ten after it are
    // dropped. The earliest events are kept, not the latest.
    EXPECT_EQ(input.FindFinger(0)->screenPosition, Vec2(float(TouchInput::kMaxQueuedEvents - 1), 1));
    input.PushMove(0, {3, 3});
    world.Step(kDt);
    EXPECT_EQ(input.FindFinger(0)->screenPosition, Vec2(3, 3)) << "the next frame takes events again";
}

// A 5,000-finger storm wrote 182 MB of log: a few lines per second, then a count of the rest.
TEST_F(TouchInputTest, BadTouchWarningsAreThrottledAndTheRestCounted) {
    LogCapture cap;
    const int seconds = 10;
    // 600 frames with 50 bad events each make 30,000 events, which without a limit would be as
    // many lines.
    for (int frame = 0; frame < 60 * seconds; ++frame) {
        for (int i = 0; i < 50; ++i) input.PushUp(100 + i, {1, 1});  // ups without downs
        world.Step(kDt);
    }
    const int logged = cap.Count(LogLevel::Warning, "went up without going down");
    // The windows need not line up with the start and end of the run, hence one window more than
    // there are seconds.
    EXPECT_LE(logged, (seconds + 1) * TouchInput::kMaxWarningsPerWindow);
    EXPECT_GE(logged, TouchInput::kMaxWarningsPerWindow);
    // The count of suppressed events comes when a window is over, so the last window may not have
    // reported yet.
    EXPECT_GE(cap.Count(LogLevel::Warning, "more bad touch events were not logged"), seconds - 1);
    // Each window may add one summary line to its warnings, which is the + 1 in the second factor.
    EXPECT_LE(int(cap.Lines().size()), (seconds + 1) * (TouchInput::kMaxWarningsPerWindow + 1));
}

TEST_F(TouchInputTest, OverInterfaceFlagComesFromTheInstalledHitTest) {
    input.PushDown(1, {50, 50});
    world.Step(kDt);
    EXPECT_FALSE(input.FindFinger(1)->isOverGui) << "no hit test: nothing is interface";

    input.SetOverGuiTest([](Vec2 p) { return p.y > 1800; });  // a bar along the top
    std::vector<std::pair<bool, bool>> seen;                  // isOverGui, startedOverGui
    for (auto ev : {FingerEvent::Down, FingerEvent::Update, FingerEvent::Up})
        input.Subscribe(ev, [&](const Finger& f) {
            // Finger 1 is still down and gets an Update each frame, so it is filtered out.
            if (f.id == 2) seen.push_back({f.isOverGui, f.startedOverGui});
        });
    input.PushDown(2, {500, 1850});
    world.Step(kDt);
    input.PushMove(2, {500, 900});
    world.Step(kDt);
    input.PushUp(2, {500, 1900});
    world.Step(kDt);
    // The first flag follows the finger: y = 1850 is over the bar, 900 is not, 1900 is again. The
    // second keeps the answer from the moment of going down, so it stays true throughout. The
    // first two entries are the Down and the Update of the same frame.
    EXPECT_EQ(seen,
              (std::vector<std::pair<bool, bool>>{{true, true}, {true, true}, {false, true}, {true, true}}));
    // A point can be asked about without a finger there; 1801 is just above the border.
    EXPECT_TRUE(input.IsOverGui({0, 1801}));
}

// Finger 1 calls a, which removes b and itself and adds late. The removal of b counts at once,
// although b was next in line, while late has to wait for the next dispatch. That one comes in the
// same step, for finger 2, so the log reads "a", "late".
TEST_F(TouchInputTest, ListenersMayUnsubscribeAndSubscribeDuringADispatch) {
    std::vector<std::string> log;
    // Declared ahead because the first handler refers to them by reference before they have their
    // values. It runs only in the step below, when b is set.
    TouchInput::ListenerId b = 0, late = 0;
    TouchInput::ListenerId a = input.Subscribe(FingerEvent::Down, [&](const Finger&) {
        log.push_back("a");
        input.Unsubscribe(b);  // b comes later in this very dispatch
        input.Unsubscribe(a);  // and a itself
        if (!late) late = input.Subscribe(FingerEvent::Down, [&](const Finger&) { log.push_back("late"); });
    });
    b = input.Subscribe(FingerEvent::Down, [&](const Finger&) { log.push_back("b"); });
    input.PushDown(1, {0, 0});
    input.PushDown(2, {0, 0});
    world.Step(kDt);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "late"})) << "late hears the second finger, not the first";
    input.Unsubscribe(late);
    input.Unsubscribe(late);  // twice is harmless
    // An id that was not handed out here must be ignored just like one already removed.
    input.Unsubscribe(12345);
    input.PushDown(3, {0, 0});
    world.Step(kDt);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(TouchInputTest, ComponentsHearFingersWhileEnabledOnly) {
    // The usual pattern for a component: subscribe when enabled, unsubscribe when disabled, with
    // itself as the owner. Switching off and on again gives a new id, so the id has to be stored
    // anew each time.
    struct Aimer : Component {
        int downs = 0;
        TouchInput::ListenerId id = 0;
        void OnEnabled() override {
            id = GetWorld().System<TouchInput>().Subscribe(
                FingerEvent::Down, [this](const Finger&) { ++downs; }, this);
        }
        void OnDisabled() override { GetWorld().System<TouchInput>().Unsubscribe(id); }
    };
    SceneObject& obj = world.CreateObject("aimer");
    Aimer& aimer = obj.AddComponent<Aimer>();
    // Down and up are pushed for the same step, so the finger is gone again when the tap returns.
    auto tap = [&](int id) {
        input.PushDown(id, {1, 1});
        input.PushUp(id, {1, 1});
        world.Step(kDt);
    };
    tap(1);
    obj.SetActive(false);
    tap(2);
    obj.SetActive(true);
    tap(3);
    // Taps 1 and 3 count, tap 2 fell while the object was inactive. This is read before Destroy,
    // as the component does not outlive the next step.
    EXPECT_EQ(aimer.downs, 2);
    Destroy(obj);
    world.Step(kDt);
    tap(4);  // nothing left to call
}

TEST_F(TouchInputTest, ListenerWhoseOwnerDiedIsSkipped) {
    struct Owner : Component {};
    SceneObject& obj = world.CreateObject("owner");
    Owner& owner = obj.AddComponent<Owner>();
    int calls = 0;
    // The owner passed last ties the listener to the component's life: after the component is
    // destroyed the handler is skipped even though nobody unsubscribed it. The second finger
    // therefore leaves the count at 1.
    input.Subscribe(
        FingerEvent::Down, [&calls](const Finger&) { ++calls; }, &owner);
    input.PushDown(1, {0, 0});
    world.Step(kDt);
    Destroy(obj);  // and never unsubscribed
    world.Step(kDt);
    input.PushDown(2, {0, 0});
    world.Step(kDt);
    EXPECT_EQ(calls, 1);
}

TEST_F(TouchInputTest, EventsPushedByAListenerWaitForTheNextFrame) {
    // Pushes into the queue while the step is working through it. If that event were taken in the
    // same step, the finger would go up at once and its first Update would be missing.
    input.Subscribe(FingerEvent::Down, [&](const Finger& f) { input.PushUp(f.id, {9, 9}); });
    input.PushDown(1, {0, 0});
    world.Step(kDt);
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"down #0 id1 (0,0)", "update #0 id1 (0,0)"}));
    world.Step(kDt);
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"up #0 id1 (9,9)"}));
}

// The move and the new finger pushed before LiftAll are applied first, so finger 1 goes up at
// (2,2), not (1,1), and finger 2 goes down before it goes up. Neither gets an Update, since both
// are up by the end of the step.
TEST_F(TouchInputTest, LiftAllLiftsEveryFingerWhereItIs) {
    input.PushDown(1, {1, 1});
    world.Step(kDt);
    rec.Take();
    input.PushMove(1, {2, 2});
    input.PushDown(2, {3, 3});  // queued before the lift: lifted too
    input.LiftAll();
    world.Step(kDt);
    EXPECT_EQ(rec.Take(),
              (std::vector<std::string>{"down #1 id2 (3,3)", "up #0 id1 (2,2)", "up #1 id2 (3,3)"}));
    EXPECT_TRUE(input.Fingers().empty());
    LogCapture cap;
    input.LiftAll();  // nothing down: nothing to say
    world.Step(kDt);
    EXPECT_TRUE(cap.Lines().empty());
}

TEST_F(TouchInputTest, ScriptedFingerPlaysAtItsFrames) {
    // Scripts use absolute frame numbers; NextFrame gives the one that the coming step will play.
    const uint64_t f0 = input.NextFrame();
    // DragTo spreads the way evenly over its frames: (40,80) in 4 frames is (10,20) per frame.
    // Lift takes no position and goes up where the finger rests.
    input.Play(ScriptedFinger(3).Down(f0, {0, 0}).DragTo(f0 + 4, {40, 80}).Lift(f0 + 6));
    input.Play(ScriptedFinger(4).Tap(f0 + 1, {500, 500}));
    EXPECT_TRUE(input.IsPlaying());
    // The last scripted step is at f0+6, the seventh step of the loop, so after eight nothing is
    // left to play.
    for (int i = 0; i < 8; ++i) world.Step(kDt);
    EXPECT_FALSE(input.IsPlaying());
    // Within a frame the Downs and Ups come first and the Updates after them, by index. A Tap goes
    // down in one frame and up in the next, so finger 4 gets one Update.
    EXPECT_EQ(rec.Take(),
              (std::vector<std::string>{
                  "down #0 id3 (0,0)", "update #0 id3 (0,0)",                                   // f0
                  "down #1 id4 (500,500)", "update #0 id3 (10,20)", "update #1 id4 (500,500)",  // f0+1
                  "up #1 id4 (500,500)", "update #0 id3 (20,40)",                               // f0+2
                  "update #0 id3 (30,60)",                                                      // f0+3
                  "update #0 id3 (40,80)",                                                      // f0+4
                  "update #0 id3 (40,80)",                                                      // f0+5
                  "up #0 id3 (40,80)",                                                          // f0+6
              }));
}

TEST_F(TouchInputTest, ScriptStepsAlreadyPastPlayAtTheNextFrame) {
    world.Step(kDt);
    world.Step(kDt);
    // Frame 1 is over after two steps. A script step that is late must still play, or the finger
    // would miss its Down and later steps would have no finger to act on.
    input.Play(ScriptedFinger(1).Down(1, {5, 5}));
    world.Step(kDt);
    EXPECT_NE(input.FindFinger(1), nullptr);
}

TEST_F(TouchInputTest, RecordedRawEventsReplayToTheSameRun) {
    struct Entry {
        uint64_t frame;
        int id;
        TouchPhase phase;
        Vec2 pos;
    };
    std::vector<Entry> recording;
    // The observer gets events as they were accepted, with the frame in which they took effect,
    // which is what a replay needs.
    input.SetRawObserver([&](uint64_t fr, int id, TouchPhase ph, Vec2 p) {
        recording.push_back({fr, id, ph, p});
    });
    input.PushDown(1, {10, 10});
    world.Step(kDt);
    input.PushMove(1, {20, 10});
    input.PushDown(1, {25, 10});  // a double down is recorded as the move it became
    input.PushUp(9, {0, 0});      // refused: not recorded
    world.Step(kDt);
    // A step without events: the finger rests and gets an Update. The replay has to keep this gap
    // as well.
    world.Step(kDt);
    input.PushUp(1, {30, 10});
    world.Step(kDt);
    std::vector<std::string> original = rec.Take();
    // An ASSERT, since the checks below index into the recording and must not run on a shorter
    // one.
    ASSERT_EQ(recording.size(), 4u);
    EXPECT_EQ(recording[2].phase, TouchPhase::Move);
    EXPECT_STREQ(TouchPhaseName(recording[3].phase), "up");

    // A new world starts counting frames where the first one did, so the recorded frame numbers
    // fit without shifting.
    World replayWorld;
    auto& replayInput = replayWorld.System<TouchInput>();
    Recorder replayRec(replayInput);
    for (const Entry& e : recording) {
        // Each entry becomes a script of its own with a single step. Two entries fall on the same
        // frame, the moves to (20,10) and (25,10), and they must play in the order they were added
        // for the Update to report (25,10).
        ScriptedFinger one(e.id);
        if (e.phase == TouchPhase::Down) one.Down(e.frame, e.pos);
        if (e.phase == TouchPhase::Move) one.Move(e.frame, e.pos);
        if (e.phase == TouchPhase::Up) one.Up(e.frame, e.pos);
        replayInput.Play(one);
    }
    for (int i = 0; i < 4; ++i) replayWorld.Step(kDt);
    // Comparing the whole log covers positions, indices, order and the resting frame at once.
    EXPECT_EQ(replayRec.Take(), original);
}

}  // namespace
}  // namespace eng
