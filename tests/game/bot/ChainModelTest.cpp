/*
 * Checks the model that predicts a bubble chain after a shot: where the shot goes in, which equal
 * neighbours merge and which goal bubbles leave. Chains are listed head first. A table drives
 * ResolveShot, while settling without a shot and scoring near merges get their own tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/bot/ChainModel.h"

namespace {

using B = EBubbleType;

// The numbers are exponents of two: 1 gives B_2 and 4 gives B_16, so a merge raises the number by
// one.
std::vector<B> Values(std::initializer_list<int> powers) {
    std::vector<B> v;
    for (int p : powers) v.push_back(FromNumber(p));
    return v;
}

struct Case {
    const char* what;
    std::vector<B> chain;
    int hit;
    bool front;
    B shot;
    B goal;
    // Index taken before merging starts, so the last case can expect 1 although its chain ends up
    // empty.
    int insertedAt;
    int merges;
    int goals;
    std::vector<B> after;
};

TEST(ChainModel, ResolvesShotsAsTheChainDoes) {
    // In the goal case {1, 4, 1} becomes {1, 4, 4, 1}; the 4s make a 5, which is the goal and
    // leaves, then the 1s meet and make 2.
    const Case cases[] = {
        {"no match goes in on the touched front side", Values({1, 3, 2}), 1, true, B::B_16, B::B_2048, 1, 0,
         0, Values({1, 4, 3, 2})},
        {"no match goes in behind when touched at the back", Values({1, 3, 2}), 1, false, B::B_16, B::B_2048,
         2, 0, 0, Values({1, 3, 4, 2})},
        {"an equal bubble hit takes the shot behind it and merges", Values({1, 3, 2}), 1, true, B::B_8,
         B::B_2048, 2, 1, 0, Values({1, 4, 2})},
        {"an equal neighbour on the touched side wins over the hit", Values({2, 3, 1}), 1, false, B::B_2,
         B::B_2048, 3, 1, 0, Values({2, 3, 2})},
        {"a merge sets off the next one", Values({3, 2, 4}), 1, false, B::B_4, B::B_2048, 2, 3, 0,
         Values({5})},
        {"the goal value leaves and its neighbours meet", Values({1, 4, 1}), 1, true, B::B_16, B::B_32, 2, 2,
         1, Values({2})},
        {"the last goal bubble empties the chain", Values({4}), 0, true, B::B_16, B::B_32, 1, 1, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bot::ShotOutcome o = bot::ResolveShot(c.chain, c.hit, c.front, c.shot, c.goal);
        EXPECT_EQ(o.insertedAt, c.insertedAt);
        EXPECT_EQ(o.merges, c.merges);
        EXPECT_EQ(o.goalsRemoved, c.goals);
        EXPECT_EQ(o.after, c.after);
    }
}

TEST(ChainModel, MergesPairsFromTheHeadAndNeverTwo2048s) {
    std::vector<B> v = Values({11, 11, 2, 2, 3});
    int merges = 0, goals = 0;
    bot::SettleMerges(v, B::B_1024, merges, goals);
    // 4+4 makes 8, which meets the 8 behind it; the two 2048s stay apart.
    EXPECT_EQ(v, Values({11, 11, 4}));
    EXPECT_EQ(merges, 2);
    EXPECT_EQ(goals, 0);
}

TEST(ChainModel, AShotOutsideTheChainChangesNothing) {
    auto o = bot::ResolveShot(Values({1, 2}), 5, true, B::B_2, B::B_2048);
    EXPECT_EQ(o.insertedAt, -1);
    EXPECT_EQ(o.after, Values({1, 2}));
}

// Neighbours one power apart score 1, equal bubbles with one other between them score 0.5.
TEST(ChainModel, PotentialCountsNearMerges) {
    EXPECT_EQ(bot::MergePotential(Values({1, 5, 9})), 0.0f);
    EXPECT_EQ(bot::MergePotential(Values({1, 2})), 1.0f);
    EXPECT_EQ(bot::MergePotential(Values({3, 7, 3})), 0.5f);
}

}  // namespace
