/*
 * Checks that number n prints as 2 to the power n + 1, so 5 gives 32, that 12 and -1 print ERROR,
 * and that names map back to values.
 */
#include <gtest/gtest.h>

#include "game/gameplay/BubbleType.h"

namespace {

TEST(BubbleType, TextOfEachValueAndErrorOutside) {
    const std::pair<int, const char*> cases[] = {{0, "1"},     {1, "2"},      {5, "32"},    {10, "1024"},
                                                 {11, "2048"}, {12, "ERROR"}, {-1, "ERROR"}};
    for (auto [n, text] : cases) EXPECT_EQ(BubbleTypeToString(FromNumber(n)), text) << n;
    EXPECT_EQ(BubbleTypeFromName("B_64"), EBubbleType::B_64);
    EXPECT_EQ(BubbleTypeFromName("B_3"), std::nullopt);
    EXPECT_EQ(ToNumber(EBubbleType::B_2048), 11);
}

}  // namespace
