/*
 * Drives a shot into a chain of bubbles and checks where it is inserted, how the chain moves and
 * what it merges into. Contacts come from the fixture's HitMember, from direct calls or from a
 * real flight. The insertion is visible as soon as the contact returns, while pushing and merging
 * need frames, so tests check once right after the hit and again after RunUntilIdle. Index 0 is
 * the head and has the largest distance along the track; inserting a shot shifts the indices
 * behind it.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "tests/game/gameplay/GameplayFixture.h"

namespace gameplaytest {
namespace {

using MoveType = Bubble::EMoveType;

class BubbleQueueHitsTest : public GameplayFixture {};

// One contact and its expected outcome, checked at two moments: the list position at once, and the
// values after all merges.
struct InsertionCase {
    const char* name;
    std::vector<B> chain;  // head first; the track runs toward +x, so the front side is +x
    B shot;
    int hitIndex;
    bool frontSide;
    int shotIndexAtOnce;   // where the shot is in the list right after the contact
    std::vector<B> after;  // the chain once the resolution has ended
};

TEST_F(BubbleQueueHitsTest, InsertionCases) {
    // The neighbour on the side that was hit is compared first, then the hit bubble, and only
    // without a match does the side alone decide. For example, a 4 hitting the rear of the 16 in
    // 2, 16, 4 goes behind the last 4, to index 3, and merges to leave 2, 16, 8. An 8 hitting the
    // rear of the 8 in 16, 8, 2 makes 16, which merges again with the head into 32.
    const InsertionCase cases[] = {
        {"hit value, front side, other front neighbour: after the hit bubble and merged",
         {B::B_2, B::B_8, B::B_4},
         B::B_8,
         1,
         true,
         2,
         {B::B_2, B::B_16, B::B_4}},
        {"front neighbour's value on the front side: between the two, merged with the neighbour",
         {B::B_4, B::B_16, B::B_2},
         B::B_4,
         1,
         true,
         1,
         {B::B_8, B::B_16, B::B_2}},
        {"rear neighbour's value on the rear side: behind that neighbour",
         {B::B_2, B::B_16, B::B_4},
         B::B_4,
         1,
         false,
         3,
         {B::B_2, B::B_16, B::B_8}},
        {"the neighbour wins over the hit bubble when both match",
         {B::B_2, B::B_4, B::B_4, B::B_16},
         B::B_4,
         2,
         true,
         2,
         {B::B_2, B::B_8, B::B_4, B::B_16}},
        {"hit value from the rear: after the hit bubble",
         {B::B_16, B::B_8, B::B_2},
         B::B_8,
         1,
         false,
         2,
         {B::B_32, B::B_2}},
        {"front side of the head, no match: ahead of the head",
         {B::B_2, B::B_4},
         B::B_8,
         0,
         true,
         0,
         {B::B_8, B::B_2, B::B_4}},
        {"rear side of the tail, no match: after the tail",
         {B::B_2, B::B_4},
         B::B_8,
         1,
         false,
         2,
         {B::B_2, B::B_4, B::B_8}},
        {"front side in the middle, no match: before the hit bubble",
         {B::B_2, B::B_4, B::B_16},
         B::B_8,
         1,
         true,
         1,
         {B::B_2, B::B_8, B::B_4, B::B_16}},
        {"rear side in the middle, no match: after the hit bubble",
         {B::B_2, B::B_4, B::B_16},
         B::B_8,
         1,
         false,
         2,
         {B::B_2, B::B_4, B::B_8, B::B_16}},
    };
    for (const InsertionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The first round has no chain yet. In later rounds the step lets the old chain's
        // destruction take effect before the next one is built.
        if (chain) eng::Destroy(chain->Owner());
        Step();
        MakeChain(c.chain);
        Step(2);
        Bubble& shot = HitMember(c.shot, c.hitIndex, c.frontSide);
        EXPECT_TRUE(shot.IsInQueue()) << "inserted inside the contact notification";
        EXPECT_EQ(chain->GetBubbleQueueIndex(&shot), c.shotIndexAtOnce);
        // Ahead of the head there is nothing to push, so that resolution is over at once.
        const bool endsAtOnce = c.hitIndex == 0 && c.frontSide && c.shotIndexAtOnce == 0;
        EXPECT_EQ(chain->IsBusy(), !endsAtOnce);
        if (!endsAtOnce) {
            // The members' own queue movement is suspended while the resolution runs, and QUEUE
            // has to be back on each of them once it ends.
            for (const auto& b : chain->GetAllBubbles()) EXPECT_EQ(b->MoveType(), MoveType::NONE);
        }
        ASSERT_TRUE(RunUntilIdle());
        EXPECT_EQ(Values(), c.after);
        // The time scale must read 1 once a resolution is over, whether or not it merged anything.
        EXPECT_FLOAT_EQ(eng::Time::Scale(), 1);
        for (const auto& b : chain->GetAllBubbles()) EXPECT_EQ(b->MoveType(), MoveType::QUEUE);
    }
}

TEST_F(BubbleQueueHitsTest, AShotAfterTheTailTakesItsPlaceAndPushesTheWholeChainOneDiameter) {
    MakeChain({B::B_2, B::B_4});
    Step();
    const float tail = Member(1).DistanceCovered(), head = Member(0).DistanceCovered();
    Bubble& shot = HitMember(B::B_8, 1, false);
    // The shot takes over the tail's old distance, so room is made by pushing the members ahead of
    // it and not by placing the shot further back.
    EXPECT_FLOAT_EQ(shot.DistanceCovered(), tail);
    EXPECT_EQ(Audio().CountPlays("BALL_ENTERS_LINE"), 1);
    ASSERT_TRUE(RunUntilIdle());
    const float pushed = Member(0).DistanceCovered() - head;
    EXPECT_GE(pushed, kD);
    EXPECT_LT(pushed, kD + 0.15f);  // at most one step further
    // The overshoot of the push is shared by both members, so their spacing stays one diameter
    // within a much smaller tolerance than the push itself.
    EXPECT_NEAR(Member(0).DistanceCovered() - Member(1).DistanceCovered(), kD, 1e-4f);
    // The slide has brought the shot onto the track at its distance.
    Step(20);
    EXPECT_NEAR(shot.GetTransform().Position().y, 0, 1e-3f);
    EXPECT_NEAR(shot.GetTransform().Position().x, -10 + shot.DistanceCovered(), 1e-3f);
    EXPECT_EQ(Audio().CountPlays("MATCH"), 0);
}

TEST_F(BubbleQueueHitsTest, AShotAheadOfTheHeadIsPlacedOneDiameterAheadWithNoPush) {
    MakeChain({B::B_2, B::B_4});
    Step();
    const float head = Member(0).DistanceCovered();
    Bubble& shot = HitMember(B::B_8, 0, true);
    EXPECT_FLOAT_EQ(shot.DistanceCovered(), head + kD);
    // The shot is index 0 now, so Member(1) is the former head.
    EXPECT_FLOAT_EQ(Member(1).DistanceCovered(), head) << "no push";
    // Without a push the insertion is over at once, and so is the resolution.
    EXPECT_FALSE(chain->IsBusy());
    Step(20);
    EXPECT_NEAR(shot.GetTransform().Position().x, -10 + shot.DistanceCovered(), 1e-3f);
}

TEST_F(BubbleQueueHitsTest, AfterAnInsertionWithoutAMatchAWaveRunsToBothEnds) {
    MakeChain({B::B_2, B::B_4, B::B_8, B::B_16, B::B_32});
    Step();
    Bubble& shot = HitMember(B::B_64, 2, false);
    // The list is now 2, 4, 8, 64, 16, 32 with the shot at index 3, so the wave starts at indices
    // 2 and 4.
    ASSERT_EQ(chain->GetBubbleQueueIndex(&shot), 3);
    ASSERT_TRUE(RunUntilIdle());
    // Looks the member up by its current index on each call, which works because nothing is
    // inserted or removed after this point.
    auto scale = [&](int i) { return Member(i).GetTransform().LocalScale().x; };
    Step(4);
    EXPECT_GT(scale(2), 1.0f);
    EXPECT_GT(scale(4), 1.0f);
    EXPECT_FLOAT_EQ(scale(1), 1.0f);
    EXPECT_FLOAT_EQ(scale(5), 1.0f);
    EXPECT_FLOAT_EQ(scale(3), 1.0f) << "the shot does not pulse";
    Step(8);  // 0.125 s later the next ones
    EXPECT_GT(scale(1), 1.0f);
    EXPECT_GT(scale(5), 1.0f);
    EXPECT_FLOAT_EQ(scale(0), 1.0f);
    Step(8);
    // The rear end was reached one beat earlier at index 5, so only the head is left to pulse.
    EXPECT_GT(scale(0), 1.0f);
    Step(40);
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(scale(i), 1.0f) << i;
}

TEST_F(BubbleQueueHitsTest, EmptyNotificationsStartNoResolution) {
    MakeChain({B::B_2, B::B_4});
    // Neither a call with no bubbles nor one with only the first may suspend the chain, because no
    // resolution would follow to set it moving again.
    chain->OnBubbleHit(nullptr, nullptr);
    chain->OnBubbleHit(&Member(0), nullptr);
    EXPECT_FALSE(chain->IsBusy());
    EXPECT_EQ(Member(0).MoveType(), MoveType::QUEUE);
}

TEST_F(BubbleQueueHitsTest, AHitWaitsForARunningMergeAndEndsIfItsBubbleIsGoneByThen) {
    MakeChain({B::B_16, B::B_8, B::B_4});
    Step();
    // The shot's 4 and the tail's 4 make 8, that and the next 8 make 16, and that and the head
    // make 32, so a single bubble remains at the end.
    HitMember(B::B_4, 2, false);  // starts a cascade
    // The limit of 60 steps turns a merge that never starts into a failed assertion rather than an
    // endless loop.
    for (int i = 0; i < 60 && !chain->IsMerging(); ++i) Step();
    ASSERT_TRUE(chain->IsMerging());
    // A second shot reports touching the 4 that the running merge is about to remove.
    eng::Ref<Bubble> doomed(Member(2));
    Bubble& late = MakeShot(B::B_2, doomed->GetTransform().Position() + eng::Vec3{-0.3f, 0.5f, 0});
    late.OnTriggerContact(*doomed->Owner().GetComponent<eng::SphereCollider>());
    // Out of the way, so that no later contact pass reports it touching anything else.
    late.GetTransform().SetPosition({0, -50, 0});
    late.Owner().GetComponent<eng::SphereCollider>()->ResetSweep();
    EXPECT_FALSE(late.IsInQueue()) << "nothing touched while a merge runs";
    ASSERT_TRUE(RunUntilIdle());
    Step(2);
    EXPECT_FALSE(doomed);
    EXPECT_FALSE(chain->IsBusy());
    EXPECT_FLOAT_EQ(eng::Time::Scale(), 1);
    // The late shot's 2 is missing from the result: its hit waited for the merge and then ended,
    // since the bubble it had touched no longer existed.
    EXPECT_EQ(Values(), (std::vector<B>{B::B_32}));
    EXPECT_FALSE(late.IsInQueue());
}

TEST_F(BubbleQueueHitsTest, ARealFlightIntoTheChainIsInsertedOnce) {
    MakeChain({B::B_2, B::B_4, B::B_16});
    Step();
    // From below, aimed at the middle bubble; the shot overlaps two members on arrival.
    const eng::Vec3 target = Member(1).GetTransform().Position();
    Bubble& shot = MakeShot(B::B_8, target + eng::Vec3{0.35f, -4, 0});
    shot.Shoot({0, 1, 0});
    for (int i = 0; i < 60 && !shot.IsInQueue(); ++i) Step();
    ASSERT_TRUE(shot.IsInQueue());
    ASSERT_TRUE(RunUntilIdle());
    // An 8 matches none of 2, 4 and 16, so nothing merges and three members plus one shot make
    // four. A second insertion from the other overlap would show here or in the sound count.
    EXPECT_EQ(chain->GetAllBubbles().size(), 4u);
    EXPECT_EQ(Audio().CountPlays("BALL_ENTERS_LINE"), 1);
    EXPECT_EQ(shot.MoveType(), MoveType::QUEUE);
}

TEST_F(BubbleQueueHitsTest, InsertingNextToAStrangerIsLoggedAndInsertsNothing) {
    MakeChain({B::B_2, B::B_4});
    Bubble& shot = MakeShot(B::B_8, {0, 0, 0});
    Bubble& stranger = MakeShot(B::B_8, {0, 0, 0});
    eng::LogCapture cap;
    // No step follows these calls, so each task has to detect the problem and log it before
    // StartTask returns. The first two fail because the stranger is not in the chain, the third
    // because the shot itself is not.
    chain->StartTask(chain->InsertBefore(shot, stranger));
    chain->StartTask(chain->InsertAfter(shot, stranger));
    chain->StartTask(chain->WobbleLineFrom(shot));
    EXPECT_EQ(cap.Count(eng::LogLevel::Error, "Tried inserting before non existing bubble"), 1);
    EXPECT_EQ(cap.Count(eng::LogLevel::Error, "Tried inserting after non existing bubble"), 1);
    EXPECT_EQ(cap.Count(eng::LogLevel::Error, "Dealing with bubble out of queue"), 1);
    EXPECT_EQ(chain->GetAllBubbles().size(), 2u);
}

}  // namespace
}  // namespace gameplaytest
