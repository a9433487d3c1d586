#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/tween/AnimationCurve.h"

namespace eng {
namespace {

TEST(AnimationCurve, EvaluatesHermiteSegments) {
    // Flat ends give the smoothstep 3s² − 2s³; a line's own slope gives the line.
    AnimationCurve flat = AnimationCurve::EaseInOut(0, 0, 1, 1);
    AnimationCurve line = AnimationCurve::Linear(0, 2, 4, 10);
    struct Case {
        const AnimationCurve& curve;
        float time, value;
    };
    const Case cases[] = {
        {flat, 0.0f, 0.0f}, {flat, 0.25f, 0.15625f}, {flat, 0.5f, 0.5f}, {flat, 0.75f, 0.84375f},
        {flat, 1.0f, 1.0f}, {line, 1.0f, 4.0f},      {line, 3.0f, 8.0f},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.curve.Evaluate(c.time), c.value, 1e-5f) << "t = " << c.time;
}

TEST(AnimationCurve, UsesEachKeysOwnTangentsOverUnevenSpans) {
    // Keys at 0, 1 and 3. Between 1 and 3 (span 2): value 1 → 0, out-tangent 2, in-tangent −1.
    // At s = 0.5: h00 = 0.5, h10 = 0.125, h01 = 0.5, h11 = −0.125, so
    // 0.5·1 + 0.125·2·2 + 0.5·0 − 0.125·2·(−1) = 1.25.
    AnimationCurve c({{3, 0, -1, 0}, {0, 0, 0, 1}, {1, 1, 0, 2}});  // given out of order on purpose
    ASSERT_EQ(c.Keys().size(), 3u);
    EXPECT_EQ(c.Keys().front().time, 0);
    EXPECT_EQ(c.Keys().back().time, 3);
    EXPECT_NEAR(c.Evaluate(2), 1.25f, 1e-5f);
    EXPECT_NEAR(c.Evaluate(1), 1.0f, 1e-6f);
}

TEST(AnimationCurve, HoldsItsEndValuesOutsideTheKeys) {
    AnimationCurve c({{0.2f, 3, 5, 5}, {0.8f, -1, 5, 5}});
    EXPECT_EQ(c.Evaluate(-10), 3);
    EXPECT_EQ(c.Evaluate(0.2f), 3);
    EXPECT_EQ(c.Evaluate(0.8f), -1);
    EXPECT_EQ(c.Evaluate(42), -1);
    EXPECT_EQ(c.Evaluate(NAN), 3);
    EXPECT_EQ(AnimationCurve().Evaluate(0.5f), 0);
    EXPECT_EQ(AnimationCurve({{1, 7, 0, 0}}).Evaluate(0), 7);
}

TEST(AnimationCurve, DropsKeysThatAreNotNumbers) {
    LogCapture log;
    AnimationCurve c({{0, 0, 0, 0}, {0.5f, NAN, 0, 0}, {1, 1, 0, 0}});
    c.AddKey({0.5f, 0.5f, INFINITY, 0});
    EXPECT_EQ(c.Keys().size(), 2u);
    EXPECT_EQ(log.Count(LogLevel::Warning, "not finite"), 2);
    EXPECT_TRUE(std::isfinite(c.Evaluate(0.5f)));
}

TEST(AnimationCurve, AddKeyKeepsTimeOrderAndSameTimeKeysStep) {
    AnimationCurve c;
    c.AddKey({1, 10, 0, 0});
    c.AddKey({0, 0, 0, 0});
    c.AddKey({1, 20, 0, 0});  // a second key at 1 makes a step there
    c.AddKey({2, 20, 0, 0});
    ASSERT_EQ(c.Keys().size(), 4u);
    EXPECT_EQ(c.Keys()[1].value, 10);
    EXPECT_EQ(c.Keys()[2].value, 20);
    EXPECT_NEAR(c.Evaluate(0.5f), 5, 1e-5f);
    EXPECT_NEAR(c.Evaluate(1.5f), 20, 1e-5f);
}

}  // namespace
}  // namespace eng
