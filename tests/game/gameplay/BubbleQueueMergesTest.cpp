/*
 * Puts shots into a chain of bubbles and checks what the resolution of merges leaves: the
 * remaining values, the spacing, the timescale, and the sounds, haptics, praise and callbacks on
 * the way. A typical run builds the chain head first, subscribes with Listen where callbacks
 * matter, takes a step, inserts a shot with HitMember and steps until RunUntilIdle reports a
 * settled chain. The callbacks store their arguments with the frame number, so order and timing
 * are compared afterwards. The last two tests insert no shot and call Merge and PlayFeedback
 * directly.
 */
#include <gtest/gtest.h>

#include "engine/audio/HapticsBackend.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextureLibrary.h"
#include "tests/game/gameplay/GameplayFixture.h"

namespace gameplaytest {
namespace {

using MoveType = Bubble::EMoveType;

class BubbleQueueMergesTest : public GameplayFixture {
protected:
    // One onMatchMade call. The timescale has to be read inside the callback, because the chain is
    // back at 1 by the time it is idle.
    struct Match {
        int count;
        float timeScale;
        uint64_t frame;
    };
    // One onGoalBubbleDestroyed call. Position and colour are kept by value, since the bubble
    // itself is gone when a test looks at the record.
    struct GoalGone {
        eng::Vec3 pos;
        eng::Rgba color;
        uint64_t frame;
    };

    // Call it after MakeChain: it subscribes to the chain that exists at that moment, and merges
    // made before it are not recorded.
    void Listen() {
        chain->onMatchMade.AddListener([this](int n) {
            matches.push_back({n, eng::Time::Scale(), world.Clock().frameCount});
        });
        chain->onGoalBubbleDestroyed.AddListener([this](eng::Vec3 p, eng::Rgba c) {
            goals.push_back({p, c, world.Clock().frameCount});
        });
    }

    // Keeps the order of the requests and leaves out plain vibrations, so a test can compare the
    // result with the sequence of merges.
    std::vector<eng::HapticPattern> Patterns() {
        std::vector<eng::HapticPattern> out;
        for (const auto& r : Haptics().Requests())
            if (!r.isVibration) out.push_back(r.pattern);
        return out;
    }

    std::vector<Match> matches;
    std::vector<GoalGone> goals;
};

// The shot 4 lands behind the tail 4 and sets off 4+4=8, 8+8=16 and 16+16=32, so three merges in
// one resolution leave a single bubble.
TEST_F(BubbleQueueMergesTest, TheCascadeExample) {
    MakeChain({B::B_16, B::B_8, B::B_4});
    Listen();
    Step();
    HitMember(B::B_4, 2, false);
    ASSERT_TRUE(RunUntilIdle());

    EXPECT_EQ(Values(), (std::vector<B>{B::B_32}));
    ASSERT_EQ(matches.size(), 3u);
    // The first merge is announced at normal speed and later ones 0.1 faster than the one before.
    // The count passed along runs 1, 2, 3 over the resolution.
    const float scales[] = {1.0f, 1.1f, 1.2f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(matches[size_t(i)].count, i + 1);
        EXPECT_NEAR(matches[size_t(i)].timeScale, scales[i], 1e-5f) << i;
    }
    // The match sound climbs by half the base pitch per merge: 1.0, 1.5, 2.0.
    const std::vector<float> pitches = PitchesOf("MATCH");
    ASSERT_EQ(pitches.size(), 3u);
    EXPECT_FLOAT_EQ(pitches[0], 1.0f);
    EXPECT_FLOAT_EQ(pitches[1], 1.5f);
    EXPECT_FLOAT_EQ(pitches[2], 2.0f);
    using P = eng::HapticPattern;
    // The haptic turns to medium at the third merge, while the praise below is already medium at
    // the second: the two have different thresholds.
    EXPECT_EQ(Patterns(), (std::vector<P>{P::ImpactLight, P::ImpactLight, P::ImpactMedium}));
    EXPECT_EQ(praise, (std::vector<std::string>{"Small!", "Medium!", "Medium!"}));

    EXPECT_FLOAT_EQ(eng::Time::Scale(), 1.0f);
    EXPECT_FALSE(chain->IsBusy());
    EXPECT_EQ(Member(0).MoveType(), MoveType::QUEUE);
    // Retreats during the cascade may not push the last bubble behind the least distance; the
    // small margin is for float rounding.
    EXPECT_GE(Member(0).DistanceCovered(), chain->minPathDistance - 1e-4f);
    const float d = Member(0).DistanceCovered();
    Step(10);
    EXPECT_GT(Member(0).DistanceCovered(), d) << "rolling again";
}

TEST_F(BubbleQueueMergesTest, AMergedBubbleTakesTheColourAndPlaceOfItsPair) {
    MakeChain({B::B_2, B::B_16, B::B_4});
    Step();
    // Taken before the shot, as the reference for how far the merged bubble may have travelled.
    const float d16 = Member(1).DistanceCovered();
    HitMember(B::B_16, 1, false);
    ASSERT_TRUE(RunUntilIdle());
    ASSERT_EQ(Values(), (std::vector<B>{B::B_2, B::B_32, B::B_4}));
    Bubble& merged = Member(1);
    // Colours are indexed by value, counting from 1: 1, 2, 4, 8, 16, 32 puts 32 at index 5.
    EXPECT_EQ(merged.GetColor(), TestColors()[5].color);
    // The merged bubble has to hang under the chain's own object, as the members placed by setup
    // do.
    EXPECT_EQ(&merged.Owner().GetTransform().Parent()->Owner(), &chain->Owner());
    EXPECT_TRUE(merged.IsInQueue());
    EXPECT_FALSE(merged.IsRainbowMatEnabled());
    // The chain is closed up again: neighbours one diameter apart.
    EXPECT_NEAR(Member(0).DistanceCovered() - Member(1).DistanceCovered(), kD, 1e-3f);
    EXPECT_NEAR(Member(1).DistanceCovered() - Member(2).DistanceCovered(), kD, 1e-3f);
    // Inserting and merging may carry the bubble forward, but by less than two diameters from
    // where the 16 stood.
    EXPECT_LT(Member(1).DistanceCovered(), d16 + 2 * kD);
    // A 32 is an ordinary value for this chain's goal, so no goal sound may play.
    EXPECT_EQ(Audio().CountPlays("GOAL_BALL"), 0);
}

// With 32 as the goal, the shot 16 joins the 16 and the resulting 32 is removed, which leaves 8
// and 4 to close up.
TEST_F(BubbleQueueMergesTest, AGoalBubbleShrinksOutWithItsSoundTextAndCallback) {
    MakeChain({B::B_8, B::B_16, B::B_4}, B::B_32);
    Listen();
    Step();
    HitMember(B::B_16, 1, false);
    // Wait for the merge to make the rainbow 32.
    eng::Ref<Bubble> goal;
    // The search is limited to 200 frames, so a merge that does not come fails at the assertion
    // below instead of hanging the run.
    for (int i = 0; i < 200 && !goal; ++i) {
        Step();
        // The list can hold null entries for destroyed members, hence the check before the type is
        // read.
        for (const auto& b : chain->GetAllBubbles())
            if (b && b->Type() == B::B_32) goal = b;
    }
    ASSERT_TRUE(goal);
    EXPECT_TRUE(goal->IsRainbowMatEnabled());
    EXPECT_EQ(goal->Renderer()->GetMaterial().MainTexture(),
              world.System<eng::TextureLibrary>().Find("rainbow"));
    // Its removal begins when the goal effect appears on it (after the gap closing and retreat).
    const int ownChildren = goal->GetTransform().ChildCount();
    // Zero stands for "not seen yet", which works because frames have already passed when the loop
    // starts.
    uint64_t begin = 0;
    eng::Vec3 startPos;
    for (int i = 0; i < 200 && !begin; ++i) {
        Step();
        if (goal->GetTransform().ChildCount() > ownChildren) {
            begin = world.Clock().frameCount;
            startPos = goal->GetTransform().Position();
        }
    }
    ASSERT_NE(begin, 0u);
    // Counted after the merge has given its own praise, so the one text that follows belongs to
    // the goal.
    const size_t praiseBefore = praise.size();
    ASSERT_TRUE(RunUntilIdle());

    const std::vector<uint64_t> goalBall = FramesOf("GOAL_BALL");
    ASSERT_EQ(goalBall.size(), 1u);
    // 0.75 s at 60 frames a second is 45 frames. The frame of margin is there because the start is
    // noticed at the end of a step.
    EXPECT_NEAR(double(goalBall[0] - begin), 45.0, 1.0) << "0.75 s into the removal";
    ASSERT_EQ(praise.size(), praiseBefore + 1);
    EXPECT_EQ(praise.back(), "Big!");
    ASSERT_EQ(goals.size(), 1u);
    EXPECT_NEAR(double(goals[0].frame - begin), 90.0, 1.0) << "it leaves at 1.5 s";
    // The bubble shrinks where it stands, so the callback reports the place where the removal
    // began.
    EXPECT_NEAR(goals[0].pos.x, startPos.x, 1e-4f);
    EXPECT_NEAR(goals[0].pos.y, startPos.y, 1e-4f);
    EXPECT_EQ(goals[0].color, TestColors()[5].color);
    // The reference reads empty once the bubble has been destroyed.
    EXPECT_FALSE(goal);
    EXPECT_EQ(Values(), (std::vector<B>{B::B_8, B::B_4}));
    // The 8 that stood ahead closed the gap: neighbours again.
    EXPECT_NEAR(Member(0).DistanceCovered() - Member(1).DistanceCovered(), kD, 0.15f);
    // The two 16s are the one match. Taking out the goal bubble is not reported as another, and 8
    // and 4 do not combine.
    EXPECT_EQ(matches.size(), 1u);
    EXPECT_FLOAT_EQ(eng::Time::Scale(), 1.0f);
}

// The shot 4 turns the tail into a second 8. With 8 as the goal the two do not merge into a 16;
// they are taken out separately.
TEST_F(BubbleQueueMergesTest, TwoGoalBubblesLeaveOneAfterTheOtherAndAnEmptyChainIsWon) {
    MakeChain({B::B_8, B::B_4}, B::B_8);
    Listen();
    Step();
    HitMember(B::B_4, 1, false);
    ASSERT_TRUE(RunUntilIdle(4000));
    EXPECT_EQ(goals.size(), 2u);
    EXPECT_EQ(Audio().CountPlays("GOAL_BALL"), 2);
    ASSERT_EQ(goals.size(), 2u);
    // A removal lasts 1.5 s, or 90 frames, so a smaller difference would mean that the two
    // overlapped.
    EXPECT_GE(goals[1].frame - goals[0].frame, 90u);
    EXPECT_EQ(std::count(praise.begin(), praise.end(), "Big!"), 2);
    EXPECT_TRUE(chain->GetAllBubbles().empty());
    EXPECT_TRUE(chain->WinningCondition());
}

// The goal is 1024, so the 2048s are not removed as goals, and there is no larger value for them
// to become. The attempt has to end without leaving the resolution waiting.
TEST_F(BubbleQueueMergesTest, TwoNeighbouring2048sRefuseToMergeAndTheResolutionStillEnds) {
    MakeChain({B::B_2048, B::B_4}, B::B_1024);
    Listen();
    Step();
    eng::LogCapture cap;
    Bubble& shot = HitMember(B::B_2048, 0, false);
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(cap.Count(eng::LogLevel::Error, "Broke the law!"), 1);
    EXPECT_EQ(Values(), (std::vector<B>{B::B_2048, B::B_2048, B::B_4}));
    EXPECT_TRUE(shot.IsInQueue());
    // The refused merge is still announced: callback, sound and praise come once, although both
    // bubbles stay.
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(Audio().CountPlays("MATCH"), 1);
    EXPECT_EQ(praise, (std::vector<std::string>{"Small!"}));
    EXPECT_FLOAT_EQ(eng::Time::Scale(), 1.0f);
    // The next shot's resolution passes over the pair as well.
    Bubble& next = HitMember(B::B_8, 2, false);
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_TRUE(next.IsInQueue());
    // Still one error: the pair is not tried again, otherwise this resolution would have logged a
    // second one.
    EXPECT_EQ(cap.Count(eng::LogLevel::Error, "Broke the law!"), 1);
}

TEST_F(BubbleQueueMergesTest, AMergedHeadClosesTheRearGapAndTheChainStaysSpaced) {
    MakeChain({B::B_4, B::B_2, B::B_16});
    Step();
    HitMember(B::B_4, 0, false);  // 4 after the head 4: the merged 8 becomes the head
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(Values(), (std::vector<B>{B::B_8, B::B_2, B::B_16}));
    EXPECT_NEAR(Member(0).DistanceCovered() - Member(1).DistanceCovered(), kD, 0.15f);
    // The pair behind the merged bubble has to stay in line as well, not just the gap that the
    // merge opened.
    EXPECT_NEAR(Member(1).DistanceCovered() - Member(2).DistanceCovered(), kD, 1e-3f);
    EXPECT_GE(Member(2).DistanceCovered(), chain->minPathDistance - 1e-4f);
}

// 64+64=128 comes from the shot and 2+2=4 from the start of the list. The 4 finds a 16 behind it,
// so the search stops there.
TEST_F(BubbleQueueMergesTest, MergesFarFromTheShotAreFoundToo) {
    // The starting list holds a pair of 2s; a shot elsewhere sets the search going.
    MakeChain({B::B_2, B::B_2, B::B_16, B::B_64});
    Listen();
    Step();
    HitMember(B::B_64, 3, false);
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(Values(), (std::vector<B>{B::B_4, B::B_16, B::B_128}));
    ASSERT_EQ(matches.size(), 2u);
    // The raised timescale carries over to the distant pair, because both merges belong to one
    // resolution.
    EXPECT_NEAR(matches[1].timeScale, 1.1f, 1e-5f);
}

TEST_F(BubbleQueueMergesTest, AMergeOfBubblesAlreadyGoneIsDropped) {
    MakeChain({B::B_4, B::B_4, B::B_8});
    Listen();
    Step();
    // These references turn empty when their bubble is destroyed, so Merge can be handed an
    // operand that no longer exists.
    eng::Ref<Bubble> a(Member(0)), b(Member(1));
    eng::Destroy(a->Owner());
    // Destroy takes effect during the step, so without it Merge would still find both bubbles.
    Step();
    chain->StartTask(chain->Merge(a, b));
    // Checked with no step in between: the merge has to give up in the part that StartTask runs at
    // once. The surviving 4 keeps its value.
    EXPECT_EQ(Values(), (std::vector<B>{B::B_4, B::B_8}));
    EXPECT_TRUE(matches.empty());
    EXPECT_EQ(Audio().CountPlays("MATCH"), 0);
}

TEST_F(BubbleQueueMergesTest, PraiseTextsArePickedAmongTheirKindAndAMissingKindIsLogged) {
    MakeChain({B::B_2});
    // Two texts share a kind, so there is a choice to make, and Big is left out for the warning at
    // the end.
    chain->textFeedbacks = {{"s1", eng::Rgba::White(), FeedbackType::Small},
                            {"m1", eng::Rgba::White(), FeedbackType::Medium},
                            {"s2", eng::Rgba::White(), FeedbackType::Small}};
    // A new praise replaces the last, so each is looked at in its own frame.
    for (int i = 0; i < 20; ++i) {
        chain->PlayFeedback(false);
        Step();
    }
    EXPECT_EQ(praise.size(), 20u);
    EXPECT_GT(std::count(praise.begin(), praise.end(), "s1"), 0);
    EXPECT_GT(std::count(praise.begin(), praise.end(), "s2"), 0);
    EXPECT_EQ(std::count(praise.begin(), praise.end(), "m1"), 0);
    eng::LogCapture cap;
    // Asks for the goal praise. With no text of that kind the call logs a warning rather than
    // falling back on another kind.
    chain->PlayFeedback(true);
    EXPECT_EQ(cap.Count(eng::LogLevel::Warning, "No praise text of kind Big"), 1);
}

}  // namespace
}  // namespace gameplaytest
