/*
 * Checks the easing functions against one table of expected values, which all three tests walk.
 * The first compares each row at three times, the second checks the ends and the clamping of the
 * input, and the third sends each name through the parser and back. A new ease therefore needs a
 * row in the table to be covered by any of them.
 */
#include <gtest/gtest.h>

#include <array>

#include "engine/tween/Ease.h"

namespace eng {
namespace {

// Values of the classic (t, b, c, d) formulas with b = 0, c = 1, d = 1, Back's s = 1.70158 and
// Elastic's period 0.3 (0.45 in-out), at t = 0.25, 0.5 and 0.8.
struct EaseCase {
    Ease ease;
    // Entry i is the value at kTimes[i], so the two arrays must keep the same order and length.
    std::array<float, 3> expected;
};
constexpr float kTimes[] = {0.25f, 0.5f, 0.8f};
// For example, InOutQuad at 0.8 is 1 - 2 * 0.2² = 0.92. Back and Elastic leave the range 0 to 1 on
// purpose, as OutBack does with 1.087697 at 0.5, so results must not be clamped.
const EaseCase kCases[] = {
    {Ease::Linear, {0.25f, 0.5f, 0.8f}},
    {Ease::InSine, {0.07612047f, 0.2928932f, 0.690983f}},
    {Ease::OutSine, {0.3826834f, 0.7071068f, 0.9510565f}},
    {Ease::InOutSine, {0.1464466f, 0.5f, 0.9045085f}},
    {Ease::InQuad, {0.0625f, 0.25f, 0.64f}},
    {Ease::OutQuad, {0.4375f, 0.75f, 0.96f}},
    {Ease::InOutQuad, {0.125f, 0.5f, 0.92f}},
    {Ease::InCubic, {0.015625f, 0.125f, 0.512f}},
    {Ease::OutCubic, {0.578125f, 0.875f, 0.992f}},
    {Ease::InOutCubic, {0.0625f, 0.5f, 0.968f}},
    {Ease::InQuart, {0.00390625f, 0.0625f, 0.4096f}},
    {Ease::OutQuart, {0.6835938f, 0.9375f, 0.9984f}},
    {Ease::InOutQuart, {0.03125f, 0.5f, 0.9872f}},
    {Ease::InQuint, {0.0009765625f, 0.03125f, 0.32768f}},
    {Ease::OutQuint, {0.7626953f, 0.96875f, 0.99968f}},
    {Ease::InOutQuint, {0.015625f, 0.5f, 0.99488f}},
    {Ease::InExpo, {0.005524272f, 0.03125f, 0.25f}},
    {Ease::OutExpo, {0.8232233f, 0.96875f, 0.9960938f}},
    {Ease::InOutExpo, {0.015625f, 0.5f, 0.9921875f}},
    {Ease::InCirc, {0.03175416f, 0.1339746f, 0.4f}},
    {Ease::OutCirc, {0.6614378f, 0.8660254f, 0.9797959f}},
    {Ease::InOutCirc, {0.0669873f, 0.5f, 0.9582576f}},
    {Ease::InBack, {-0.06413656f, -0.0876975f, 0.2941978f}},
    {Ease::OutBack, {0.8174097f, 1.087697f, 1.046451f}},
    {Ease::InOutBack, {-0.09968184f, 0.5f, 1.092556f}},
    {Ease::InElastic, {-0.005524272f, -0.015625f, -0.125f}},
    {Ease::OutElastic, {0.9116117f, 1.015625f, 1.001953f}},
    {Ease::InOutElastic, {0.01196944f, 0.5f, 1.003906f}},
    {Ease::InBounce, {0.02734375f, 0.234375f, 0.6975f}},
    {Ease::OutBounce, {0.4726562f, 0.765625f, 0.94f}},
    {Ease::InOutBounce, {0.1171875f, 0.5f, 0.88625f}},
};

TEST(Ease, MatchesTheStandardFormulas) {
    // The count comes from the last enumerator, so InOutBounce has to stay last for this to notice
    // a missing row.
    ASSERT_EQ(std::size(kCases), size_t(Ease::InOutBounce) + 1) << "one row per ease";
    for (const EaseCase& c : kCases)
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(Evaluate(c.ease, kTimes[i]), c.expected[i], 2e-5f)
                << EaseName(c.ease) << " at t = " << kTimes[i];
}

TEST(Ease, EveryEaseStartsAtZeroEndsAtOneAndClampsItsInput) {
    for (const EaseCase& c : kCases) {
        EXPECT_NEAR(Evaluate(c.ease, 0), 0, 1e-6f) << EaseName(c.ease);
        EXPECT_NEAR(Evaluate(c.ease, 1), 1, 1e-6f) << EaseName(c.ease);
        // Exact equality holds here because -3 and 0 reach the formula as the same clamped input;
        // the ends above get a tolerance for rounding.
        EXPECT_EQ(Evaluate(c.ease, -3), Evaluate(c.ease, 0)) << EaseName(c.ease);
        EXPECT_EQ(Evaluate(c.ease, 7), Evaluate(c.ease, 1)) << EaseName(c.ease);
    }
}

TEST(Ease, NamesReadBack) {
    for (const EaseCase& c : kCases) {
        Ease read = Ease::Linear;
        ASSERT_TRUE(ParseEase(EaseName(c.ease), read)) << EaseName(c.ease);
        EXPECT_EQ(read, c.ease);
    }
    // InBack is neither the first ease nor the default one, so a failed parse that wrote either
    // would show.
    Ease untouched = Ease::InBack;
    EXPECT_FALSE(ParseEase("InOutWobble", untouched));
    EXPECT_EQ(untouched, Ease::InBack);
    EXPECT_EQ(kDefaultEase, Ease::OutQuad);
}

}  // namespace
}  // namespace eng
