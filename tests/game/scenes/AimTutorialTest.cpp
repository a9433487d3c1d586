/*
 * Plays levels from inline JSON and checks the aiming hint, a hand and a line that a sideways drag
 * ends. Touches are fed in and then stepped, so a test loads a level, starts play where it needs
 * to, and alternates touches with steps. The hint is looked up in the world on each call because
 * Load replaces it, while the hand root is reached through the interface manager and can still be
 * asked once the hint is gone.
 */
#include <gtest/gtest.h>

#include "LevelPlayFixture.h"
#include "engine/ui/Animator.h"
#include "game/flow/AimTutorial.h"
#include "game/flow/LevelManager.h"
#include "game/gameplay/LineOfSight.h"
#include "game/gameplay/TrackPathHolder.h"

namespace {

constexpr const char* kTeaching =
    R"({"goalValue": "B_64", "startingQueue": ["B_2", "B_8"], "track": "line", "tutorial": true})";

class Tutorial : public LevelPlay {
protected:
    // Dereferences the search result, so call it only while a level with the tutorial flag is
    // loaded; tests for absence ask FindComponent themselves.
    AimTutorial& Hint() { return *world.FindComponent<AimTutorial>(); }
    LineOfSight& HintLine() { return *Hint()._ballLineOfSight; }
    eng::SceneObject& HandRoot() { return *UserInterfaceManager::Instance()->_tutorial; }
    // A finger down at `from`, moved to `to`, held a frame, and lifted there.
    void Drag(eng::Vec2 from, eng::Vec2 to) {
        // A step after each event keeps down, move and up in separate frames.
        Touch().PushDown(0, from);
        Step();
        Touch().PushMove(0, to);
        Step();
        Touch().PushUp(0, to);
        Step();
    }
};

}  // namespace

TEST_F(Tutorial, HandAndLinePointAtEachOtherWhileTheLevelRuns) {
    Load(kTeaching);
    Step(2);
    EXPECT_TRUE(HandRoot().ActiveInHierarchy());
    eng::SceneObject* hand = Hint().Hand();
    ASSERT_NE(hand, nullptr);
    eng::Animator* animator = hand->GetComponent<eng::Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_TRUE(animator->IsPlaying("tutorial"));
    EXPECT_EQ(HintLine().BouncesLimit(), 2);
    EXPECT_EQ(HintLine().TagToBreak(), "Bubble");
    StartPlay();
    Step(30);
    // The line heads for the hand: its first segment points at the hand's screen position.
    const std::vector<eng::Vec3> points = HintLine().GetPositions();
    ASSERT_GE(points.size(), 2u);
    EXPECT_LE(points.size(), 4u);  // origin, at most two bounces, the end
    // The hand's position is in screen pixels, so it is converted to world units and its z dropped
    // before it is compared with the line.
    const eng::Vec3 handWorld = eng::Camera::Main()->ScreenToWorld(hand->GetTransform().Position());
    const eng::Vec3 toHand = eng::Vec3{handWorld.x, handWorld.y, 0} - points[0];
    const eng::Vec3 along = points[1] - points[0];
    // The cross product over both lengths is the sine of the angle between them; 0.02 allows about
    // 1.1 degrees.
    const float cross = toHand.x * along.y - toHand.y * along.x;
    EXPECT_NEAR(cross / (toHand.Length() * along.Length()), 0.0f, 0.02f);
    EXPECT_TRUE(HintLine().Owner().ActiveInHierarchy());
}

TEST_F(Tutorial, OnlyASidewaysDragOfMoreThanAHundredPixelsEndsTheHint) {
    struct Case {
        eng::Vec2 delta;
        bool ends;
    };
    // Only the x distance counts, and strictly: 100 either way keeps the hint, 101 ends it, and
    // 900 straight up does not.
    for (Case c : {Case{{100, 0}, false}, Case{{-100, 0}, false}, Case{{0, 900}, false}, Case{{101, 0}, true},
                   Case{{-101, 40}, true}}) {
        SCOPED_TRACE(testing::Message() << c.delta.x << "," << c.delta.y);
        Load(kTeaching);
        StartPlay();
        const eng::Vec2 from{540, 700};
        Touch().PushDown(0, from);
        Step();
        Touch().PushMove(0, from + c.delta);
        Step();
        EXPECT_EQ(Hint().FingerMoved(), c.ends);
        // The task sees it on its next step.
        Step();
        EXPECT_EQ(Hint().Ended(), c.ends);
        EXPECT_EQ(HandRoot().ActiveInHierarchy(), !c.ends);
        EXPECT_EQ(HintLine().Owner().ActiveInHierarchy(), !c.ends);
        if (c.ends) {
            EXPECT_TRUE(HintLine().GetPositions().empty());
        }
        // Lifts the finger so that the next case starts with none down.
        Touch().PushUp(0, from + c.delta);
        Step();
    }
}

TEST_F(Tutorial, FingerThatWentDownWhileTheLevelWasNotRunningCountsForNothing) {
    Load(kTeaching);
    // No finger yet. The chain reaches the black hole: the level stops running.
    Queue().GetAllBubbles().front()->UpdateDistanceCovered(Level()->TrackPath()->Length());
    // The front bubble now stands at the track's full length; these steps let the level react, and
    // the assert confirms that it stopped before the drag.
    Step(2);
    ASSERT_FALSE(Level()->HasStarted());
    // Above the lose panel's card, so that the drag presses none of its buttons.
    Drag({300, 1500}, {800, 1500});
    // The drag covered 500 pixels sideways, five times the limit, so distance is not what kept the
    // hint.
    EXPECT_FALSE(Hint().FingerMoved());
    EXPECT_TRUE(HandRoot().ActiveInHierarchy());
}

TEST_F(Tutorial, LeavingTheLevelBeforeTheHintEndedTakesTheHandAway) {
    Load(kTeaching);
    StartPlay();
    ASSERT_TRUE(HandRoot().ActiveInHierarchy());
    // The same level without the flag: the old hint goes, and the hand root must be hidden too.
    Load(R"({"goalValue": "B_64", "startingQueue": ["B_2", "B_8"], "track": "line"})");
    EXPECT_EQ(world.FindComponent<AimTutorial>(), nullptr);
    EXPECT_FALSE(HandRoot().ActiveInHierarchy());
}

TEST_F(Tutorial, LevelsWithoutTheFlagTeachNothing) {
    Load(R"({"goalValue": "B_64", "startingQueue": ["B_2", "B_8"], "track": "line"})");
    // Gives a hint a few frames in which it could appear.
    Step(3);
    EXPECT_EQ(world.FindComponent<AimTutorial>(), nullptr);
    EXPECT_FALSE(HandRoot().ActiveInHierarchy());
}
