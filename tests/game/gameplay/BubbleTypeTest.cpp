#include <gtest/gtest.h>

#include "game/gameplay/BubbleType.h"
#include "game/gameplay/GameConfigurationSO.h"

namespace {

TEST(BubbleType, TextOfEachValueAndErrorOutside) {
    const std::pair<int, const char*> cases[] = {{0, "1"},     {1, "2"},      {5, "32"},    {10, "1024"},
                                                 {11, "2048"}, {12, "ERROR"}, {-1, "ERROR"}};
    for (auto [n, text] : cases) EXPECT_EQ(BubbleTypeToString(FromNumber(n)), text) << n;
    EXPECT_EQ(BubbleTypeFromName("B_64"), EBubbleType::B_64);
    EXPECT_EQ(BubbleTypeFromName("B_3"), std::nullopt);
    EXPECT_EQ(ToNumber(EBubbleType::B_2048), 11);
}

TEST(GameConfiguration, FreshAssetHasTheDocumentedDefaults) {
    GameConfigurationSO c;
    EXPECT_FLOAT_EQ(c.queueSpeed, 0.1f);
    EXPECT_FLOAT_EQ(c.shotSpeed, 15);
    EXPECT_FLOAT_EQ(c.mergeSpeed, 4);
    EXPECT_FLOAT_EQ(c.fallbackSpeed, 2);
    EXPECT_FLOAT_EQ(c.mergeAcceleration, 1.05f);
    EXPECT_FLOAT_EQ(c.startingDistance, 3);
    EXPECT_FLOAT_EQ(c.mergeDistanceRetraction, 0.2f);
    EXPECT_FLOAT_EQ(c.mergeDuration, 0.2f);
    EXPECT_FLOAT_EQ(c.timescaleMergeIncrement, 0.1f);
    EXPECT_FLOAT_EQ(c.insertDuration, 0.25f);
    EXPECT_EQ(c.maxBounces, 1);
    EXPECT_EQ(c.baseScore, 100);
    EXPECT_EQ(c.goalBallValue, 200);
    EXPECT_TRUE(c.matchMultiplierTable.empty());
}

}  // namespace
