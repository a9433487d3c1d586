/*
 * Checks the chain as a whole: its placement and tuning at setup, its rolling, the timed movements
 * that shift part of it, and what goes on when members, the track or the chain itself disappear.
 * Index 0 is the head and has the largest distance along the track; the last index is the tail.
 * Tests of timed movements stop the rolling first, so that a change in distance comes from the
 * movement. StartTask runs a task up to its first wait, so checks straight after it already see
 * the first part of the work.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "tests/game/gameplay/GameplayFixture.h"

namespace gameplaytest {
namespace {

using Dir = BubbleQueue::EMoveDirection;
using MoveType = Bubble::EMoveType;

class BubbleQueueTest : public GameplayFixture {};

TEST_F(BubbleQueueTest, AnEmptyStartingListIsWonAtOnce) {
    BubbleQueue& q = world.CreateObject("q").AddComponent<BubbleQueue>();
    // A list that was not set must not pass for an empty one, or a level would count as won before
    // its chain exists.
    EXPECT_FALSE(q.WinningCondition()) << "no list before Setup";
    MakeChain({});
    // After setup an empty list does count as won, with no shot needed.
    EXPECT_TRUE(chain->WinningCondition());
    EXPECT_FALSE(chain->IsBusy());
}

TEST_F(BubbleQueueTest, SetupPlacesTheTailAtTheStartingDistanceAndEachMemberOneDiameterAhead) {
    // Set before MakeChain, because setup copies the configuration into the chain.
    gm->config.startingDistance = 3;
    MakeChain({B::B_2, B::B_4, B::B_8});
    EXPECT_EQ(Values(), (std::vector<B>{B::B_2, B::B_4, B::B_8}));
    EXPECT_FLOAT_EQ(chain->minPathDistance, 3);
    // The head is listed first, so the distances fall with the index: the tail stands at 3 and the
    // head two diameters ahead.
    const float expected[] = {3 + 2 * kD, 3 + kD, 3};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(Member(i).DistanceCovered(), expected[i], 1e-5f) << i;
        // The track starts at x = -10 and runs along +x, so distance 3 is x = -7.
        EXPECT_NEAR(Member(i).GetTransform().Position().x, -10 + expected[i], 1e-3f) << i;
        EXPECT_EQ(Member(i).MoveType(), MoveType::QUEUE);
        EXPECT_EQ(Member(i).Queue(), chain);
        EXPECT_EQ(&Member(i).Owner().GetTransform().Parent()->Owner(), &chain->Owner());
    }
}

TEST_F(BubbleQueueTest, SetupTakesEightTuningValuesFromTheConfiguration) {
    GameConfigurationSO& c = gm->config;
    c.fallbackSpeed = 1.5f;
    c.mergeSpeed = 7;
    c.mergeAcceleration = 1.2f;
    c.startingDistance = 4;
    c.mergeDistanceRetraction = 0.5f;
    c.timescaleMergeIncrement = 0.3f;
    c.mergeDuration = 0.4f;
    c.insertDuration = 0.6f;
    // An empty list is enough, since the tuning does not depend on there being members.
    MakeChain({});
    EXPECT_FLOAT_EQ(chain->FALLBACK_SPEED, 1.5f);
    EXPECT_FLOAT_EQ(chain->MERGE_SPEED, 7);
    EXPECT_FLOAT_EQ(chain->ACCELERATION, 1.2f);
    EXPECT_FLOAT_EQ(chain->minPathDistance, 4);
    EXPECT_FLOAT_EQ(chain->MERGE_DIST_GAIN, 0.5f);
    EXPECT_FLOAT_EQ(chain->TIMESCALE_MERGE_INCREMENT, 0.3f);
    EXPECT_FLOAT_EQ(chain->MERGE_DURATION, 0.4f);
    EXPECT_FLOAT_EQ(chain->INSERT_DURATION, 0.6f);
    // The test sets nothing in the configuration for these two, so they are checked as the chain's
    // own values.
    EXPECT_FLOAT_EQ(chain->SCOOCH_SPEED, 3.5f);
    EXPECT_FLOAT_EQ(chain->TIME_BETWEEN_WOBBLES, 0.125f);
}

TEST_F(BubbleQueueTest, TheChainRollsKeepingItsSpacing) {
    MakeChain({B::B_2, B::B_4, B::B_8});
    Step(60);
    // Sixty frames are one second, in which the chain rolls 0.1 along the track from its starting
    // distance of 3.
    EXPECT_NEAR(Member(2).DistanceCovered(), 3 + 0.1f, 1e-4f);
    EXPECT_NEAR(Member(0).DistanceCovered() - Member(1).DistanceCovered(), kD, 1e-4f);
    chain->StopMovement();
    // The hold is a state of the single bubble, laid on top of the chain's stop. A merge can so
    // keep one bubble still while others go on.
    Member(1).HoldMovement();
    chain->ResumeMovement();
    EXPECT_EQ(Member(0).MoveType(), MoveType::QUEUE);
    EXPECT_TRUE(Member(1).IsHolding()) << "resuming leaves a held bubble standing";
    chain->StopMovement();
    EXPECT_EQ(Member(1).MoveType(), MoveType::NONE) << "stopping ends the hold";
}

// Members 2, 1 and 0 walk forward by at least 1. At speed 4 and 1/30 s the first step is 0.1333,
// and later ones grow by 1.05. Six steps add up to 0.907 and the seventh brings 1.086.
TEST_F(BubbleQueueTest, TheMovementExampleTakesSevenStepsAndRespacesOnItsStart) {
    MakeChain({B::B_2, B::B_4, B::B_8, B::B_16});
    chain->StopMovement();
    chain->MERGE_SPEED = 4;
    chain->ACCELERATION = 1.05f;
    Member(3).UpdateDistanceCovered(Member(3).DistanceCovered() - 0.3f);  // out of line on purpose
    // Makes 1/30 s the current frame time, which the walk's first step inside StartTask works
    // with.
    world.Step(1.0f / 30);
    float start[4];
    for (int i = 0; i < 4; ++i) start[i] = Member(i).DistanceCovered();
    bool done = false;
    // The arguments are speed, amount, starting index, the direction of the movement, and the side
    // of the list that moves, counted from the index. FORWARD as the side means towards the head.
    chain->StartTask(
        chain->MoveAmountStartingAtIndex(4, 1, 2, Dir::FORWARD, Dir::FORWARD, [&] { done = true; }));
    int steps = 1;  // the first one ran at once
    float last = Member(2).DistanceCovered();
    while (!done && steps < 50) {
        world.Step(1.0f / 30);
        // Counts frames in which the bubble really moved, because the callback may come in a frame
        // without a step.
        if (Member(2).DistanceCovered() != last) ++steps;
        last = Member(2).DistanceCovered();
    }
    ASSERT_TRUE(done);
    EXPECT_EQ(steps, 7);
    const float moved = Member(2).DistanceCovered() - start[2];
    // The last step is not cut to the amount, so the walk ends 0.086 past the requested distance.
    EXPECT_NEAR(moved, 1.086f, 1e-3f);
    // The member at the starting index is the reference: the others are set to whole diameters
    // from it, which also removes rounding from the separate steps.
    EXPECT_NEAR(Member(1).DistanceCovered(), Member(2).DistanceCovered() + kD, 1e-5f);
    EXPECT_NEAR(Member(0).DistanceCovered(), Member(2).DistanceCovered() + 2 * kD, 1e-5f);
    // The re-spacing also lines up the member behind, which the walk did not move.
    EXPECT_NEAR(Member(3).DistanceCovered(), Member(2).DistanceCovered() - kD, 1e-5f);
    EXPECT_NEAR(Member(3).GetTransform().Position().x, -10 + Member(3).DistanceCovered(), 1e-3f);
}

// A movement left running while the game is frozen used to speed up every frame until its
// speed was infinite and its next step NaN.
TEST_F(BubbleQueueTest, AMovementInFrozenTimeWaitsAtItsSpeedAndEndsOnTrack) {
    MakeChain({B::B_2, B::B_4, B::B_8});
    chain->StopMovement();
    bool done = false;
    chain->StartTask(
        chain->MoveAmountStartingAtIndex(4, 1, 1, Dir::FORWARD, Dir::FORWARD, [&] { done = true; }));
    eng::Time::SetScale(0);
    // A factor of 1.05 applied in 3000 frames would exceed 10^63, while a float ends near 3.4 x
    // 10^38.
    Step(3000);
    EXPECT_FALSE(done);
    eng::Time::SetScale(1);
    Step(60);
    // Once time runs again the walk ends within a second, so the frozen frames neither used up the
    // distance nor left it stuck.
    ASSERT_TRUE(done);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isfinite(Member(i).DistanceCovered())) << i;
    EXPECT_NEAR(Member(0).DistanceCovered(), Member(1).DistanceCovered() + kD, 1e-4f);
}

TEST_F(BubbleQueueTest, ANothingToCoverMovementRespacesAndCallsBackAtOnce) {
    MakeChain({B::B_2, B::B_4, B::B_8});
    chain->StopMovement();
    // Puts both neighbours of member 1 out of line, one too far ahead and one too far back, so
    // that spacing is checked on both sides.
    Member(0).UpdateDistanceCovered(9);
    Member(2).UpdateDistanceCovered(1);
    bool done = false;
    chain->StartTask(
        chain->MoveAmountStartingAtIndex(4, 0, 1, Dir::FORWARD, Dir::FORWARD, [&] { done = true; }));
    // With an amount of 0 there is no frame to wait for: the callback has run before StartTask
    // returns.
    EXPECT_TRUE(done);
    EXPECT_NEAR(Member(0).DistanceCovered(), Member(1).DistanceCovered() + kD, 1e-5f);
    EXPECT_NEAR(Member(2).DistanceCovered(), Member(1).DistanceCovered() - kD, 1e-5f);
}

// Callers may hand over an index that has no bubble, for instance one in front of the head. They
// still get their callback after the usual time, so steps that wait on it keep their order.
TEST_F(BubbleQueueTest, AMovementFromOutsideTheListMovesNothingButTakesItsTime) {
    MakeChain({B::B_2, B::B_4});
    chain->StopMovement();
    Step();
    const float d0 = Member(0).DistanceCovered(), d1 = Member(1).DistanceCovered();
    bool front = false, back = false;
    // Index -1 lies in front of the head and the side is forward, so nobody is there to move.
    // Index 2 in the next call is the same case behind the tail of a two-bubble chain.
    chain->StartTask(
        chain->MoveAmountStartingAtIndex(4, kD, -1, Dir::BACKWARD, Dir::FORWARD, [&] { front = true; }));
    chain->StartTask(
        chain->MoveAmountStartingAtIndex(4, kD, 2, Dir::FORWARD, Dir::BACKWARD, [&] { back = true; }));
    // Index 5 is past the tail, yet the members on its forward side stay put as well. A null
    // callback is allowed.
    chain->StartTask(chain->MoveAmountStartingAtIndex(4, kD, 5, Dir::FORWARD, Dir::FORWARD, nullptr));
    EXPECT_FALSE(front);
    int frames = 0;
    while (!(front && back) && frames < 100) {
        Step();
        ++frames;
    }
    EXPECT_TRUE(front && back);
    // Covering one diameter at speed 4 takes more than three frames, so the wait is not skipped
    // when nobody moves.
    EXPECT_GT(frames, 3);
    EXPECT_FLOAT_EQ(Member(0).DistanceCovered(), d0);
    EXPECT_FLOAT_EQ(Member(1).DistanceCovered(), d1);
}

TEST_F(BubbleQueueTest, AnUnknownDirectionIsLoggedForEachMemberAndStep) {
    MakeChain({B::B_2, B::B_4});
    chain->StopMovement();
    // Gives the clock a frame time, so that the walk's first step below covers a distance.
    Step();
    eng::LogCapture cap;
    const float d0 = Member(0).DistanceCovered();
    // At speed 1000 one frame covers far more than 0.001, so the walk is a single step. Index 1
    // towards the head takes in two members, which makes two log entries.
    chain->StartTask(chain->MoveAmountStartingAtIndex(1000, 0.001f, 1, Dir(7), Dir::FORWARD, nullptr));
    EXPECT_EQ(cap.Count(eng::LogLevel::Error, "Trying to move to unknown direction 7"), 2);
    EXPECT_FLOAT_EQ(Member(0).DistanceCovered(), d0);
}

TEST_F(BubbleQueueTest, TheRetreatStopsTheTailAtTheStartingDistance) {
    MakeChain({B::B_2, B::B_4, B::B_8});
    chain->StopMovement();
    Step();
    const float head = Member(0).DistanceCovered();
    // The tail already stands at the least distance of 3, so the retreat may not move anyone, the
    // head included.
    chain->StartTask(chain->MoveAllQueueBack(0.5f));
    Step(30);
    EXPECT_FLOAT_EQ(Member(0).DistanceCovered(), head) << "the tail stands at the least distance already";
    EXPECT_FLOAT_EQ(Member(2).DistanceCovered(), 3);

    // Further along, the retreat moves everyone back by the amount (up to one step more).
    for (int i = 0; i < 3; ++i) Member(i).UpdateDistanceCovered(Member(i).DistanceCovered() + 2);
    chain->StartTask(chain->MoveAllQueueBack(0.5f));
    Step(60);
    EXPECT_NEAR(Member(2).DistanceCovered(), 4.5f, 0.1f);
    // The extra of the last step goes backwards, so the tail may end below 4.5 but not above it.
    EXPECT_LE(Member(2).DistanceCovered(), 4.5f);
    EXPECT_NEAR(Member(0).DistanceCovered() - Member(2).DistanceCovered(), 2 * kD, 1e-4f);
}

TEST_F(BubbleQueueTest, QueriesAboutAStrangerLogAndAnswerSafely) {
    MakeChain({B::B_2, B::B_4});
    // Built with the chain's creator but not added to the list, so lookups cannot find it.
    Bubble& stranger = MakeShot(B::B_2, {0, 0, 0});
    eng::LogCapture cap;
    EXPECT_EQ(chain->GetBubbleDirection(stranger), eng::Vec3::Zero());
    EXPECT_EQ(cap.Count(eng::LogLevel::Error, "Trying to get direction of bubble non belonging to the queue"),
              1);
    chain->EnsureCorrectDistanceRespectedFromBubble(stranger);
    EXPECT_EQ(
        cap.Count(eng::LogLevel::Error, "Trying to perform queue operations with non belonging bubble!"), 1);
    // An index of -1 means "not a member", and null gives the same answer.
    EXPECT_EQ(chain->GetBubbleQueueIndex(&stranger), -1);
    EXPECT_EQ(chain->GetBubbleQueueIndex(nullptr), -1);
    EXPECT_EQ(chain->GetBubbleQueueIndex(&Member(1)), 1);
    // Along +x the direction at a member points to larger x.
    EXPECT_NEAR(chain->GetBubbleDirection(Member(0)).x, 0.1f, 1e-3f);
}

TEST_F(BubbleQueueTest, DestroyedMembersStayAsNullUntilTheGapsAreCleared) {
    MakeChain({B::B_2, B::B_4, B::B_8});
    eng::Destroy(Member(1).Owner());
    Step();
    // The empty slot keeps the indexes of the members behind it, so code in the middle of a
    // resolution can go on using them.
    ASSERT_EQ(chain->GetAllBubbles().size(), 3u);
    EXPECT_TRUE(chain->GetAllBubbles()[1] == nullptr);
    chain->StopMovement();  // skips the gap
    // Removes the slot from the list, after which the 8 moves up to index 1.
    chain->ClearQueueGaps();
    EXPECT_EQ(Values(), (std::vector<B>{B::B_2, B::B_8}));
}

TEST_F(BubbleQueueTest, EveryRollingMemberStepsOnceAFrameOntoItsTrackPoint) {
    // Members roll in one loop of the chain's; whatever happens to some of them, every other
    // one advances by exactly one step a frame and stands on the track at its distance. A shot
    // taken into the chain steps once (not once by the chain and once by itself), and a member
    // that outlives its chain rolls on by itself. The shot rolls on a track of its own.
    MakeChain({B::B_2, B::B_4, B::B_8, B::B_16, B::B_32});
    Step();
    Bubble& shot = MakeShot(B::B_64, {0, 5, 0});
    auto other = eng::TrackPath::FromPoints({{-10, 3, 0}, {-5, 3, 0}, {5, 3, 0}, {10, 3, 0}});
    auto& otherTrack = world.CreateObject("Other track").AddComponent<TrackPathHolder>(std::move(*other));
    Step();
    // Placed at distance 1 on its own track. The chain thus rolls members on two different tracks.
    shot.AddToQueue(*chain, &otherTrack, 1.0f, true);
    shot.ResumeMovement();
    // Kept as a plain pointer, so it has to be cleared before the step that destroys this bubble.
    Bubble* hidden = &Member(1);  // watched while it lives
    Bubble& survivor = Member(4);
    std::vector<Bubble*> rolling{&Member(0), &Member(2), &Member(3), &survivor, &shot};
    const float speed = gm->config.queueSpeed;
    // With a speed of zero, bubbles that stand still would meet the expectations below and the
    // test would prove nothing.
    ASSERT_GT(speed, 0);
    // Works out the next distances first, then steps. The comparison is exact because the chain
    // does the same single addition; a double or missing step shows up at once.
    auto expectOneStep = [&](const char* when) {
        std::vector<float> expected;
        for (Bubble* b : rolling) expected.push_back(b->DistanceCovered() + speed * kFrame);
        const eng::Vec3 still = hidden ? hidden->GetTransform().Position() : eng::Vec3{};
        Step();
        for (size_t i = 0; i < rolling.size(); ++i) {
            EXPECT_EQ(rolling[i]->DistanceCovered(), expected[i]) << when << ", bubble " << i;
            // Asks the bubble's own path for the point, so the shot is compared with its own track
            // and not with the chain's.
            const eng::Vec3 at = rolling[i]->Path()->PointAt(expected[i], eng::TrackPath::EndMode::Clamp);
            EXPECT_NEAR(eng::Vec3::Distance(rolling[i]->GetTransform().Position(), at), 0, 1e-5f) << when;
        }
        if (hidden) {
            EXPECT_EQ(hidden->GetTransform().Position(), still) << when << ": a hidden member stands";
        }
    };
    hidden->Owner().SetActive(false);
    expectOneStep("a member hidden");
    eng::Destroy(Member(2).Owner());
    // Member 2 sits at index 1 of this list and is freed in the next step, so it has to leave the
    // list first.
    rolling.erase(rolling.begin() + 1);
    expectOneStep("a member destroyed");
    // Runs with the destroyed member already reduced to an empty slot, which the loop has to pass
    // over.
    expectOneStep("the frame after");
    eng::SceneObject& elsewhere = world.CreateObject("Elsewhere");
    // Both bubbles are moved out of the chain's object, or hiding and destroying it would take
    // them along.
    survivor.GetTransform().SetParent(&elsewhere.GetTransform());
    shot.GetTransform().SetParent(&elsewhere.GetTransform());
    // The members still under the level are hidden with it and stand, so they are no longer
    // expected to advance.
    rolling = {&survivor, &shot};
    level->SetActive(false);
    expectOneStep("the chain's level hidden");
    eng::Destroy(chain->Owner());
    hidden = nullptr;  // it goes with the chain
    expectOneStep("the chain destroyed");
    expectOneStep("the chain gone");
    EXPECT_TRUE(survivor.IsInQueue()) << "membership is permanent";
    // This object carries the shared loop and outlasts the chain. With it gone, the remaining
    // bubbles have to advance by themselves, again by one step a frame.
    eng::SceneObject* roller = world.Find("ChainRoller");
    ASSERT_NE(roller, nullptr);
    eng::Destroy(*roller);
    // Carries out the destruction, so that the frames checked below start without the roller.
    Step();
    expectOneStep("rolling by themselves");
    expectOneStep("rolling by themselves, later");
}

TEST_F(BubbleQueueTest, MembersWhoseTrackWentStandWhileALaterMemberRollsOnItsOwn) {
    MakeChain({B::B_2, B::B_4});
    Step();
    // The members lose their path here while their chain lives on.
    eng::Destroy(track->Owner());
    Step();
    const eng::Vec3 at = Member(0).GetTransform().Position();
    auto path = eng::TrackPath::FromPoints({{-10, 3, 0}, {-5, 3, 0}, {5, 3, 0}, {10, 3, 0}});
    auto& other = world.CreateObject("Other track").AddComponent<TrackPathHolder>(std::move(*path));
    Bubble& shot = MakeShot(B::B_64, {0, 5, 0});
    Step();
    shot.AddToQueue(*chain, &other, 1.0f, true);
    shot.ResumeMovement();
    Step(3);
    EXPECT_EQ(Member(0).GetTransform().Position(), at) << "its track is gone: it stands";
    // The head started at 3 plus one diameter, so anything beyond that has been added by rolling.
    EXPECT_GT(Member(0).DistanceCovered(), 3 + kD) << "while its distance goes on";
    EXPECT_NEAR(shot.GetTransform().Position().y, 3, 1e-5f);
    // Distance 1 on a track that starts at x = -10 is x = -9. Being past it shows that the members
    // without a track did not cut the loop short for the shot.
    EXPECT_GT(shot.GetTransform().Position().x, -9.0f);
}

TEST_F(BubbleQueueTest, TheRollerGoesOnceItsChainAndItsLastMemberHaveGone) {
    MakeChain({B::B_2, B::B_4});
    Step();
    eng::SceneObject& keep = world.CreateObject("Keep");
    // Takes the head out of the chain's object, so it is the one member to survive the chain.
    Member(0).GetTransform().SetParent(&keep.GetTransform());
    eng::Destroy(chain->Owner());
    Step(3);
    EXPECT_NE(world.Find("ChainRoller"), nullptr) << "a member still rolls";
    eng::Destroy(keep);
    Step(2);
    // Otherwise each finished chain would leave an idle roller in the scene.
    EXPECT_EQ(world.Find("ChainRoller"), nullptr);
}

TEST_F(BubbleQueueTest, TheDebugPrintListsTheValuesFromTheTail) {
    MakeChain({B::B_2, B::B_4, B::B_8});
    eng::LogCapture cap;
    chain->DEBUG_PrintQueue();
    // The list is printed in reverse, with a space in front of each value.
    EXPECT_EQ(cap.Count(eng::LogLevel::Info, "<color=yellow> 8 4 2</color>"), 1);
}

TEST_F(BubbleQueueTest, TheChainHearsOnlyTheBubblesMadeOutsideIt) {
    MakeChain({B::B_2});
    // The last argument says whether the bubble is made for the chain. Shots get the chain as a
    // hit listener, members do not.
    Bubble* shot = creator->CreateBubble(B::B_4, nullptr, false);
    Bubble* member = creator->CreateBubble(B::B_4, nullptr, true);
    EXPECT_EQ(shot->onBubbleHit.ListenerCount(), 1u);
    EXPECT_EQ(member->onBubbleHit.ListenerCount(), 0u);
    // A destroyed chain stops listening to the creator.
    eng::Destroy(chain->Owner());
    Step();
    // A listener left behind would be called for the next new bubble, on a chain that no longer
    // exists.
    EXPECT_EQ(creator->onBubbleCreated.ListenerCount(), 0u);
}

}  // namespace
}  // namespace gameplaytest
