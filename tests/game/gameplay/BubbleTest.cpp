/*
 * Follows a single bubble from setup through flight, bounces and loss to its place on a track,
 * along with its rainbow look, its scale pulse and the emoji variant. A bubble starts in mode
 * NONE, flies after Shoot, and rolls once AddToQueue has given it a track and ResumeMovement has
 * set it going. The hit callback gets two nulls when a shot is lost or touches the bounds, and the
 * shot with the member when it meets a chain. Destruction takes effect in a step, so tests watch
 * the bubble through eng::Ref. The last test covers the listener list by itself.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/Body.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextLabel.h"
#include "engine/render/TextureLibrary.h"
#include "engine/render/TrailRenderer.h"
#include "game/gameplay/Bouncer.h"
#include "game/gameplay/Emoji.h"
#include "tests/game/gameplay/GameplayFixture.h"

namespace gameplaytest {
namespace {

using MoveType = Bubble::EMoveType;

class BubbleTest : public GameplayFixture {
protected:
    // Records the argument pairs of the hit callback in the order they arrive.
    struct HitLog {
        std::vector<std::pair<Bubble*, Bubble*>> calls;
        // The listener keeps the address of this log, so the log has to stay in place for as long
        // as the bubble can report.
        void Attach(Bubble& b) {
            b.onBubbleHit.AddListener([this](Bubble* x, Bubble* y) { calls.emplace_back(x, y); });
        }
    };

    // A wall or an edge: a box far taller than the view, as the scenes lay them out.
    eng::SceneObject& MakeBox(const char* name, const eng::Vec3& pos, const eng::Vec3& size) {
        eng::SceneObject& o = world.CreateObject(name);
        o.GetTransform().SetPosition(pos);
        o.AddComponent<eng::BoxCollider>(size);
        return o;
    }
};

TEST_F(BubbleTest, SetupShowsTheValueAndTakesTheLookAtTheValuesIndex) {
    Bubble& b = MakeShot(B::B_8, {0, 0, 0});
    EXPECT_EQ(b.Type(), B::B_8);
    EXPECT_EQ(b.MoveType(), MoveType::NONE);
    EXPECT_EQ(b.Label()->Text(), "8");
    EXPECT_EQ(b.ToString(), "8");
    EXPECT_FLOAT_EQ(b.Diameter(), 0.8f);
    EXPECT_EQ(b.Owner().Tag(), "Bubble");
    // Entry 3 although every entry's `type` says B_1.
    const ColorTypeInfo entry = TestColors()[3];
    EXPECT_EQ(b.GetColor(), entry.color);
    const eng::Material& m = b.Renderer()->GetMaterial();
    EXPECT_EQ(m.Color(), entry.color);
    EXPECT_FLOAT_EQ(m.GetFloat("_Saturation"), entry.saturation);
    EXPECT_FLOAT_EQ(m.GetFloat("_Brightness"), entry.brightness);
    // The trail takes the bubble's colour with its own alpha of 0.75.
    EXPECT_FLOAT_EQ(b.Trail()->GetMaterial().Color().a, 0.75f);
    EXPECT_FLOAT_EQ(b.Trail()->GetMaterial().Color().r, entry.color.r);
    // The trail stays hidden until Shoot turns it on.
    EXPECT_FALSE(b.Trail()->Owner().ActiveSelf());
    // The number 12 is past the last value, and the answer is a fixed word.
    EXPECT_EQ(Bubble::TypeToString(B(12)), "ERROR");
}

TEST_F(BubbleTest, DiameterIsMeasuredFromTheBallsBounds) {
    creator->bubbleTemplate = {
        "Big", [](eng::SceneObject& root) {
            auto& b = root.AddComponent<Bubble>();
            // The scale of 2 has to count: a circle of 0.8 then measures 1.6 across.
            root.GetTransform().SetLocalScale({2, 2, 2});
            // A template may do without a label and a trail; setup has to cope with both being
            // null.
            b.SetParts(&root.AddComponent<eng::MeshRenderer>(eng::MeshKind::Circle, eng::Vec2{0.8f, 0.8f}),
                       nullptr, nullptr);
        }};
    Bubble* b = creator->CreateBubble(B::B_2, nullptr, false);
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(b->Diameter(), 1.6f);
}

TEST_F(BubbleTest, ASetupCopiesTheTuningOfItsMoment) {
    gm->config.queueSpeed = 0.5f;
    gm->config.shotSpeed = 10;
    Bubble& b = MakeShot(B::B_2, {0, 0, 0});
    // Changed after setup, so it must not reach this bubble: it goes on rolling at 0.5.
    gm->config.queueSpeed = 3.0f;
    b.AddToQueue(MakeChain({}), track, 1, true);
    b.ResumeMovement();
    // Runs a frame before the shot, which gives Shoot a frame time for its first step.
    Step();
    EXPECT_NEAR(b.DistanceCovered(), 1 + 0.5f * kFrame, 1e-5f);
    // Shoot reads the configuration when it fires (and takes its first step at that speed).
    gm->config.shotSpeed = 20;
    const float y = b.GetTransform().Position().y;
    b.Shoot({0, 1, 0});
    EXPECT_NEAR(b.GetTransform().Position().y - y, 20 * kFrame, 1e-5f);
    // The speed is raised after the step: the bubble has moved at 20, and the stored speed is
    // already the one for the next frame.
    EXPECT_FLOAT_EQ(b.ShotSpeed(), Bubble::SpedUp(20, gm->config.mergeAcceleration, kFrame));
}

TEST_F(BubbleTest, AShotFliesStraightAndSpeedsUpEveryFrame) {
    Bubble& b = MakeShot(B::B_2, {0, -5, 0});
    b.Shoot({0, 1, 0});
    EXPECT_EQ(b.MoveType(), MoveType::SHOT);
    EXPECT_TRUE(b.Trail()->Owner().ActiveSelf());
    EXPECT_EQ(b.NumBounces(), 0);
    Step(2);
    const float v0 = 15, a = 1.05f;
    // No frame has run when Shoot takes its first step, so that step covers nothing and two
    // remain. They add 15/60 = 0.25 and 15.75/60 = 0.2625, which takes y from -5 to -4.4875.
    EXPECT_NEAR(b.GetTransform().Position().y, -5 + v0 * kFrame + v0 * a * kFrame, 1e-4f);
    EXPECT_NEAR(b.ShotSpeed(), v0 * a * a, 1e-4f);
}

// A shot left in flight while the game is frozen (a lose screen, a lost focus) kept its speed
// rising every frame until it was infinite; the speed-up follows scaled time instead.
TEST_F(BubbleTest, AShotSpeedsUpWithTimeNotWithFrames) {
    Bubble& b = MakeShot(B::B_2, {0, -5, 0});
    b.Shoot({0, 1, 0});
    eng::Time::SetScale(0);
    Step(3000);
    EXPECT_FLOAT_EQ(b.ShotSpeed(), 15) << "no time, no speed-up";
    EXPECT_FLOAT_EQ(b.GetTransform().Position().y, -5);
    // A shot that stands still must not pile up trail points on one spot.
    EXPECT_LE(b.Trail()->PointCount(), 1);
    eng::Time::SetScale(1);

    // A frame length, a number of such frames, and the speed expected after them from a start of
    // 15.
    struct Case {
        float dt;
        int frames;
        float after;
    };
    // The factor 1.05 applies per 1/60 s, so one second gives 15 x 1.05^60, about 280, at 30, 60
    // or 120 frames. The last row runs for 100 s and has to stop at the cap.
    const Case cases[] = {
        {1.0f / 60, 60, 15 * std::pow(1.05f, 60.0f)},
        {1.0f / 30, 30, 15 * std::pow(1.05f, 60.0f)},
        {1.0f / 120, 120, 15 * std::pow(1.05f, 60.0f)},
        {0.1f, 1000, Bubble::MAX_SHOT_SPEED},
    };
    for (const Case& c : cases) {
        float v = 15;
        for (int i = 0; i < c.frames; ++i) v = Bubble::SpedUp(v, 1.05f, c.dt);
        // The margin is a thousandth of the expected speed, since rounding grows with the size of
        // the result.
        EXPECT_NEAR(v, c.after, c.after * 1e-3f) << c.dt;
        EXPECT_TRUE(std::isfinite(v));
    }
}

TEST_F(BubbleTest, AShotThatTouchesBoundsNotifiesAndFliesOnThenLeavesTheViewAndIsDestroyed) {
    // The box reaches from y = 3.9 to 4.1, in the way of a shot that starts at y = 2.
    eng::SceneObject& bounds = MakeBox("TopEdge", {0, 4, 0}, {40, 0.2f, 2});
    bounds.SetTag("Bounds");
    Bubble& b = MakeShot(B::B_2, {0, 2, 0});
    eng::Ref<Bubble> ref(b);
    HitLog log;
    log.Attach(b);
    b.Shoot({0, 1, 0});
    // Twelve frames carry the shot about 4 units, to roughly y = 6: through the edge but still
    // inside the view.
    Step(12);
    ASSERT_TRUE(ref);
    // The shot overlaps the edge for several frames, yet the contact is reported once.
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(log.calls[0], std::make_pair((Bubble*)nullptr, (Bubble*)nullptr));
    EXPECT_EQ(b.MoveType(), MoveType::SHOT);
    // It keeps flying up and out of the top of the view (y > 9.6).
    for (int i = 0; i < 120 && ref; ++i) Step();
    EXPECT_FALSE(ref);
    // Leaving the view is reported on top of the contact, so this shot has two calls in total.
    ASSERT_EQ(log.calls.size(), 2u);
    EXPECT_EQ(log.calls[1].first, nullptr);
}

// A shot aimed below the cannon leaves through the bottom of the view: gone, as at the top.
TEST_F(BubbleTest, AShotLeavingThroughTheBottomNotifiesAndIsDestroyed) {
    Bubble& b = MakeShot(B::B_2, {0, -2, 0});
    eng::Ref<Bubble> ref(b);
    HitLog log;
    log.Attach(b);
    b.Shoot({0, -1, 0});
    for (int i = 0; i < 120 && ref; ++i) Step();
    EXPECT_FALSE(ref);
    // There is no bounds box here, so the single call comes from leaving the view.
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(log.calls[0].first, nullptr);
}

TEST_F(BubbleTest, WallBouncesReflectThenBurstAtTheLimit) {
    // With the default limit of one bounce: reflect on the first contact, burst on the second.
    Bubble& b = MakeShot(B::B_2, {0, 0, 0});
    eng::Ref<Bubble> ref(b);
    HitLog log;
    log.Attach(b);
    b.Shoot({0.6f, 0.8f, 0});
    // Called directly, without a wall, so the test does not depend on where the contact happens. A
    // bounce turns x around and leaves y alone.
    b.Bounce();
    EXPECT_FLOAT_EQ(b.ShotDirection().x, -0.6f);
    EXPECT_FLOAT_EQ(b.ShotDirection().y, 0.8f);
    EXPECT_EQ(b.NumBounces(), 1);
    EXPECT_EQ(Audio().CountPlays("WALL_BOUNCE"), 1);
    EXPECT_EQ(Audio().CountPlays("BALL_LOST"), 0);
    EXPECT_TRUE(log.calls.empty()) << "a reflection is not the end of the shot";
    b.Bounce();
    EXPECT_EQ(Audio().CountPlays("WALL_BOUNCE"), 2);
    // The second contact plays the bounce sound as well as the burst sound.
    EXPECT_EQ(Audio().CountPlays("BALL_LOST"), 1);
    // The burst ends the flight as leaving the field does: one (null, null).
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(log.calls[0].first, nullptr);
    EXPECT_EQ(log.calls[0].second, nullptr);
    // The burst marks the bubble for destruction; the step carries it out.
    Step();
    EXPECT_FALSE(ref);
}

TEST_F(BubbleTest, WithNoBouncesAllowedTheFirstWallContactBursts) {
    gm->config.maxBounces = 0;
    // The wall is 1 wide around x = 3, so its near face is at 2.5.
    eng::SceneObject& wall = MakeBox("RightWall", {3, 0, 0}, {1, 40, 2});
    // The Bouncer is what passes the contact on to the bubble as a bounce.
    wall.AddComponent<Bouncer>();
    Bubble& b = MakeShot(B::B_2, {0, 0, 0});
    eng::Ref<Bubble> ref(b);
    HitLog log;
    log.Attach(b);
    b.Shoot({1, 0, 0});
    for (int i = 0; i < 60 && ref; ++i) Step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(Audio().CountPlays("WALL_BOUNCE"), 1);
    EXPECT_EQ(Audio().CountPlays("BALL_LOST"), 1);
    // The burst is the one report. The wall itself, unlike a box tagged Bounds, does not add
    // another.
    EXPECT_EQ(log.calls.size(), 1u);
}

TEST_F(BubbleTest, ARealWallTurnsTheShotBack) {
    eng::SceneObject& wall = MakeBox("RightWall", {3, 0, 0}, {1, 40, 2});
    wall.AddComponent<Bouncer>();
    Bubble& b = MakeShot(B::B_2, {0, 0, 0});
    b.Shoot({1, 0, 0});
    // Stops at the first bounce, so the direction is read before anything else can change it.
    for (int i = 0; i < 60 && b.NumBounces() == 0; ++i) Step();
    EXPECT_EQ(b.NumBounces(), 1);
    EXPECT_FLOAT_EQ(b.ShotDirection().x, -1);
    Step(5);
    EXPECT_LT(b.GetTransform().Position().x, 2.5f);
    // With a limit of one bounce, a second contact counted while the ball still overlaps the wall
    // would have burst it.
    EXPECT_EQ(Audio().CountPlays("BALL_LOST"), 0);
}

TEST_F(BubbleTest, BubblesThatAreNotFlyingIgnoreWalls) {
    Bubble& b = MakeShot(B::B_2, {0, 0, 0});
    BubbleQueue& q = MakeChain({});
    // The order matters: the bubble has to join the chain before it can roll, and the hold is laid
    // on the rolling bubble.
    for (MoveType mode : {MoveType::NONE, MoveType::QUEUE, MoveType::HOLD}) {
        if (mode == MoveType::QUEUE) {
            b.AddToQueue(q, track, 2, true);
            b.ResumeMovement();
        }
        if (mode == MoveType::HOLD) b.HoldMovement();
        b.Bounce();
        EXPECT_EQ(b.MoveType(), mode);
    }
    Step();
    EXPECT_EQ(Audio().CountPlays("WALL_BOUNCE"), 0);
    // An ignored bounce must not count towards the limit either, or the bubble would be marked for
    // destruction.
    EXPECT_FALSE(b.IsDestroyPending());
}

TEST_F(BubbleTest, OnlyAFreeBubbleTouchingAChainBubbleReportsAHit) {
    BubbleQueue& q = MakeChain({});
    Bubble& free1 = MakeShot(B::B_2, {0, 0, 0});
    Bubble& free2 = MakeShot(B::B_4, {0, 0, 0});
    Bubble& member1 = MakeShot(B::B_8, {0, 0, 0});
    Bubble& member2 = MakeShot(B::B_8, {0, 0, 0});
    member1.AddToQueue(q, track, 1, false);
    member2.AddToQueue(q, track, 2, false);
    HitLog l1, l2, l3;
    l1.Attach(free1);
    l2.Attach(member1);
    l3.Attach(free2);
    // Fetches the collider that a real contact would hand over, so contacts can be made in a
    // chosen order without physics.
    auto col = [](Bubble& b) -> eng::Collider& { return *b.Owner().GetComponent<eng::SphereCollider>(); };
    eng::LogCapture quiet;  // the chain hears free1's report about a member it never listed
    free1.OnTriggerContact(col(member1));
    member1.OnTriggerContact(col(member2));
    // The same kind of contact seen from the member's side. It stays silent, or one touch would be
    // reported twice.
    member1.OnTriggerContact(col(free1));
    // Two shots in flight pass through each other.
    free2.OnTriggerContact(col(free1));
    ASSERT_EQ(l1.calls.size(), 1u);
    EXPECT_EQ(l1.calls[0], std::make_pair(&free1, &member1));
    EXPECT_TRUE(l2.calls.empty());
    EXPECT_TRUE(l3.calls.empty());
}

TEST_F(BubbleTest, PlacementOnThePathClampsOrWraps) {
    BubbleQueue& q = MakeChain({});
    Bubble& b = MakeShot(B::B_2, {1, 2, 0});
    // With false the bubble joins and takes over the distance but is not moved yet: its position
    // stays at (1, 2, 0).
    b.AddToQueue(q, track, 5, false);
    EXPECT_TRUE(b.IsInQueue());
    EXPECT_EQ(b.Queue(), &q);
    EXPECT_FLOAT_EQ(b.DistanceCovered(), 5);
    EXPECT_EQ(b.GetTransform().Position(), (eng::Vec3{1, 2, 0}));
    b.UpdateDistanceCovered(25);  // the track is 20 long: its end
    EXPECT_NEAR(b.GetTransform().Position().x, 10, 1e-3f);
    // With true it is placed at once. On a track 20 long, 23 wraps to 3, which is x = -7.
    b.AddToQueue(q, track, 23, true);  // wraps to 3 from the start
    EXPECT_NEAR(b.GetTransform().Position().x, -7, 1e-3f);
    // Only the position wraps; the stored distance stays at 23.
    EXPECT_FLOAT_EQ(b.DistanceCovered(), 23);
}

TEST_F(BubbleTest, AddingToTheChainHidesTheTrail) {
    BubbleQueue& q = MakeChain({});
    Bubble& b = MakeShot(B::B_2, {0, 0, 0});
    b.Shoot({0, 1, 0});
    ASSERT_TRUE(b.Trail()->Owner().ActiveSelf());
    // Ends the flight first, because joining the chain does not change the move mode.
    b.StopMovement();
    b.AddToQueue(q, track, 1, false);
    EXPECT_FALSE(b.Trail()->Owner().ActiveSelf());
    EXPECT_EQ(b.MoveType(), MoveType::NONE) << "AddToQueue keeps the move mode";
}

TEST_F(BubbleTest, ARainbowBubbleScrollsItsTextureEvenWhileStill) {
    Bubble& b = MakeShot(B::B_32, {0, 0, 0});
    b.EnableRainbowMaterial();
    EXPECT_TRUE(b.IsRainbowMatEnabled());
    EXPECT_EQ(b.Renderer()->GetMaterial().MainTexture(), world.System<eng::TextureLibrary>().Find("rainbow"));
    Step(30);
    const double now = world.Clock().time;
    // The offset is worked out from the clock, 2.5 per second to the left, and not added up by
    // frame. A dropped frame therefore does not shift it.
    EXPECT_NEAR(b.Renderer()->GetMaterial().TextureOffset().x, -float(now * 2.5), 1e-4f);
    const float before = b.Renderer()->GetMaterial().TextureOffset().x;
    Step();
    EXPECT_LT(b.Renderer()->GetMaterial().TextureOffset().x, before);
}

TEST_F(BubbleTest, WobblePulsesTheScaleAndEndsAtOne) {
    Bubble& b = MakeShot(B::B_2, {0, 0, 0});
    // Starts away from 1 to show that the pulse sets the scale outright: it ends at 1 and not back
    // at 0.5.
    b.GetTransform().SetLocalScale({0.5f, 0.5f, 0.5f});
    b.Wobble();
    float peak = 0;
    int peakFrame = 0;
    for (int i = 1; i <= 40; ++i) {
        Step();
        const eng::Vec3 s = b.GetTransform().LocalScale();
        EXPECT_FLOAT_EQ(s.x, s.z);
        if (s.x > peak) {
            peak = s.x;
            peakFrame = i;
        }
    }
    EXPECT_NEAR(peak, 1.15f, 1e-4f);
    // 0.25 s is 15 frames, and the pulse starts counting one frame later.
    EXPECT_NEAR(peakFrame, 16, 1) << "the top of the pulse is 0.25 s in";
    EXPECT_FLOAT_EQ(b.GetTransform().LocalScale().x, 1.0f);
    EXPECT_FLOAT_EQ(b.GetTransform().LocalScale().y, 1.0f);
}

TEST_F(BubbleTest, AnEmojiShowsItsFaceAndNoLabel) {
    std::array<std::string, kBubbleTypeCount> faces;
    for (auto& f : faces) f = "ball";
    // Index 4 belongs to 16. The other entries hold a different picture, so a wrong index would
    // show.
    faces[4] = "star";
    creator->bubbleTemplate = MakeEmojiTemplate(TestColors(), faces);
    Bubble* b = creator->CreateBubble(B::B_16, nullptr, false);
    ASSERT_NE(dynamic_cast<Emoji*>(b), nullptr);
    EXPECT_FALSE(b->Label()->Owner().ActiveSelf());
    const eng::Material& m = b->Renderer()->GetMaterial();
    EXPECT_EQ(m.MainTexture(), world.System<eng::TextureLibrary>().Find("star"));
    EXPECT_FALSE(m.HasFloat("_Saturation")) << "an emoji takes no colour look";
}

TEST_F(BubbleTest, TheCreatorAnnouncesEachBubbleAndRefusesABadTemplate) {
    std::vector<std::pair<B, bool>> seen;
    creator->onBubbleCreated.AddListener(
        [&](Bubble* b, bool inQueue) { seen.emplace_back(b->Type(), inQueue); });
    creator->CreateBubble(B::B_4, nullptr, true);
    creator->CreateBubble(B::B_8, nullptr, false);
    EXPECT_EQ(seen, (std::vector<std::pair<B, bool>>{{B::B_4, true}, {B::B_8, false}}));

    eng::LogCapture cap;
    // A template with no build function at all.
    creator->bubbleTemplate = {};
    EXPECT_EQ(creator->CreateBubble(B::B_4, nullptr, true), nullptr);
    // This one can be run but adds no Bubble to the object, so there is nothing to return.
    creator->bubbleTemplate = {"Empty", [](eng::SceneObject&) {}};
    EXPECT_EQ(creator->CreateBubble(B::B_4, nullptr, true), nullptr);
    EXPECT_EQ(cap.Count(eng::LogLevel::Error, "BubbleCreator"), 2);
    // The refused bubbles are not announced, so listeners do not get a null.
    EXPECT_EQ(seen.size(), 2u);
}

TEST(ListenerList, RemovingDuringARaiseIsSafeAndTakesEffectAtOnce) {
    bt::ListenerList<int> list;
    std::vector<std::string> calls;
    // Both ids are declared first because the first listener captures them by reference, and
    // `second` gets its value after that listener is added.
    bt::ListenerId second = bt::kNoListener, self = bt::kNoListener;
    self = list.AddListener([&](int v) {
        calls.push_back("a" + std::to_string(v));
        // The listener goes on using its captures after removing itself, so the list must keep the
        // running function alive until it returns.
        list.RemoveListener(self);    // itself, while it runs
        list.RemoveListener(second);  // and one that has not run yet
        // A listener added during a raise is not called in that raise; it joins at the end and
        // first hears the next one.
        list.AddListener([&](int w) { calls.push_back("late" + std::to_string(w)); });
    });
    second = list.AddListener([&](int v) { calls.push_back("b" + std::to_string(v)); });
    list.AddListener([&](int v) { calls.push_back("c" + std::to_string(v)); });
    list.Invoke(1);
    list.Invoke(2);
    // In the first raise a runs, b is already removed and c follows. In the second, c and the late
    // listener are left.
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "c1", "c2", "late2"}));
    EXPECT_EQ(list.ListenerCount(), 2u);
    // Removing an id that is already gone changes nothing and returns false.
    EXPECT_FALSE(list.RemoveListener(self));
    list.RemoveAllListeners();
    EXPECT_TRUE(list.Empty());
}

}  // namespace
}  // namespace gameplaytest
