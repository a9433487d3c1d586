/*
 * Checks the random choice of track templates by counting picks under a fixed seed. Templates
 * builds named dummies and IndexOf turns a picked one back into its number. The tests cover the
 * spread of picks, no immediate repeat, and lists of one and none.
 */
#include <gtest/gtest.h>

#include <array>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "game/gameplay/TrackManager.h"

namespace {
std::vector<eng::ObjectTemplate> Templates(int n) {
    std::vector<eng::ObjectTemplate> out;
    for (int i = 0; i < n; ++i) out.push_back({"Track" + std::to_string(i), [](eng::SceneObject&) {}});
    return out;
}
// Reads only the last digit of the name, so it holds for up to ten templates.
int IndexOf(const eng::ObjectTemplate& t) {
    return t.name.empty() ? -1 : t.name.back() - '0';
}
}  // namespace

TEST(TrackManager, FirstPickIsUniformAndNoPickRepeatsTheLast) {
    eng::World world;
    eng::Random::Seed(11);
    std::array<int, 3> first{};
    std::array<std::array<int, 3>, 3> next{};
    // A new component for each run makes its first pick one without a predecessor.
    for (int run = 0; run < 900; ++run) {
        eng::SceneObject& o = world.CreateObject("TrackManager");
        auto& tm = o.AddComponent<TrackManager>();
        tm.trackTemplates = Templates(3);
        int a = IndexOf(tm.GetRandomTrackTemplate());
        int b = IndexOf(tm.GetRandomTrackTemplate());
        ASSERT_NE(a, b);
        ++first[size_t(a)];
        ++next[size_t(a)][size_t(b)];
        world.DestroyImmediate(o);
    }
    for (int i = 0; i < 3; ++i) {
        // 900 runs over three templates give about 300 each.
        EXPECT_NEAR(first[size_t(i)], 300, 60) << i;
        // From i, the other two come about equally often.
        const int j = (i + 1) % 3, k = (i + 2) % 3;
        // With 300 first picks of i, the followers split near 150 each and may differ by 90.
        EXPECT_NEAR(next[size_t(i)][size_t(j)], next[size_t(i)][size_t(k)], 0.3 * first[size_t(i)]) << i;
    }
}

TEST(TrackManager, SingleTemplateComesBackEveryTimeAndNoneLogsAnError) {
    eng::World world;
    auto& tm = world.CreateObject("TrackManager").AddComponent<TrackManager>();
    tm.trackTemplates = Templates(1);
    EXPECT_EQ(IndexOf(tm.GetRandomTrackTemplate()), 0);
    EXPECT_EQ(IndexOf(tm.GetRandomTrackTemplate()), 0);
    tm.trackTemplates.clear();
    eng::LogCapture cap;
    EXPECT_FALSE(tm.GetRandomTrackTemplate());
    EXPECT_EQ(cap.Count(eng::LogLevel::Error, "no track templates"), 1);
}
