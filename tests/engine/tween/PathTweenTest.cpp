#include <algorithm>
#include <vector>

#include "TweenFixture.h"
#include "engine/core/Log.h"

namespace eng {
namespace {

using test::ExpectVecNear;
using PathTween = test::TweenFixture;

TEST_F(PathTween, MovesAtConstantSpeedAlongTheLength) {
    // Unevenly spaced points on a line: equal shares of the spline's parameter would cover 1, 2
    // and 3 units in the same time; along the length every frame covers the same distance.
    std::vector<Vec3> pts = {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {6, 0, 0}};
    Tween t = Tweens::FollowPath(tf, pts, 1, 10).SetEase(Ease::Linear);
    float last = tf.Position().x;
    for (int i = 1; i <= 60; ++i) {
        Step();
        float x = tf.Position().x;
        EXPECT_NEAR(x - last, 0.1f, 1e-4f) << "frame " << i;
        EXPECT_NEAR(tf.Position().y, 0, 1e-6f);
        last = x;
    }
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(tf.Position(), pts.back());
}

TEST_F(PathTween, PassesThroughItsPointsInThreeDimensions) {
    // Mirror-symmetric about x = 0, so half the time puts the object on the middle point.
    std::vector<Vec3> pts = {{-2, 0, 1}, {0, 2, -1}, {2, 0, 1}};
    tf.SetPosition(pts[0]);
    Tween t = Tweens::FollowPath(tf, pts, 1, 10).SetEase(Ease::Linear);
    std::vector<float> steps;
    Vec3 last = tf.Position();
    for (int i = 1; i <= 60; ++i) {
        Step();
        steps.push_back(Vec3::Distance(last, tf.Position()));
        last = tf.Position();
        if (i == 1) {
            EXPECT_LT(Vec3::Distance(tf.Position(), pts[0]), 0.2f);
        }
        if (i == 30) ExpectVecNear(tf.Position(), pts[1], 1e-3f);
    }
    EXPECT_FALSE(t.IsActive());
    ExpectVecNear(tf.Position(), pts[2], 1e-6f);
    // Frame steps are chords of the sampled path: equal up to where they cut a corner.
    auto [lo, hi] = std::minmax_element(steps.begin(), steps.end());
    EXPECT_LT(*hi / *lo, 1.02f);
}

TEST_F(PathTween, EasesTheShareOfTheLength) {
    std::vector<Vec3> pts = {{0, 0, 0}, {4, 0, 0}, {8, 0, 0}};
    Tweens::FollowPath(tf, pts, 0.5f, 10);  // default OutQuad
    Step(15);                               // halfway in time
    EXPECT_NEAR(tf.Position().x, 8 * 0.75f, 1e-3f);
}

TEST_F(PathTween, WithoutPointsKeepsTheObjectAndStillCompletes) {
    LogCapture log;
    tf.SetPosition({3, 4, 5});
    bool completed = false;
    Tweens::FollowPath(tf, {}, 0.5f).OnComplete([&] { completed = true; });
    EXPECT_EQ(log.Count(LogLevel::Warning, "without points"), 1);
    EXPECT_EQ(StepUntil([&] { return completed; }), 30u);
    EXPECT_EQ(tf.Position(), (Vec3{3, 4, 5}));
}

}  // namespace
}  // namespace eng
