/*
 * Scripts one finger's touches on a headless platform, polls it until the frame limit ends the
 * loop, and steps a world once per successful poll. A recorder turns each touch into a string
 * stamped with the frame number the loop gave it, so one comparison checks order, timing and
 * position.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backend/headless/HeadlessPlatform.h"
#include "engine/core/World.h"

namespace eng {
namespace {

struct Recorder final : PlatformEvents {
    std::vector<std::string> seen;
    uint64_t frame = 0;
    void FingerDown(int f, Vec2 p) override { Add("down", f, p); }
    void FingerMove(int f, Vec2 p) override { Add("move", f, p); }
    void FingerUp(int f, Vec2 p) override { Add("up", f, p); }
    void FocusChanged(bool) override {}
    void Resized(int, int) override {}
    void Add(const char* what, int f, Vec2 p) {
        // Coordinates are cut to whole numbers, so the expected strings hold no decimals: frame 2
        // gives "2:move:0@30,40".
        seen.push_back(std::to_string(frame) + ":" + what + ":" + std::to_string(f) + "@" +
                       std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
    }
};

TEST(HeadlessPlatform, DeliversScriptedTouchesAtTheirFramesAndStopsAtTheLimit) {
    World world;
    HeadlessPlatform platform(1080, 1920);
    using P = HeadlessPlatform::ScriptedTouch::Phase;
    // Queued out of frame order on purpose: delivery has to follow the frame numbers 1, 2, 3, not
    // the order of these calls.
    platform.Queue({3, 0, P::Up, {10, 20}});
    platform.Queue({1, 0, P::Down, {10, 20}});
    platform.Queue({2, 0, P::Move, {30, 40}});
    platform.SetFrameLimit(5);
    Recorder rec;
    int steps = 0;
    while (true) {
        // Set before the poll, because the touches arrive inside it; the first pass stamps 0 + 1 =
        // 1.
        rec.frame = platform.FramesDelivered() + 1;
        if (!platform.PollEvents(rec)) break;
        world.Step(platform.FrameSeconds());
        ++steps;
    }
    EXPECT_EQ(steps, 5);
    EXPECT_EQ(world.Clock().frameCount, 5u);
    EXPECT_NEAR(world.Clock().time, 5.0 / 60, 1e-6);
    EXPECT_EQ(rec.seen, (std::vector<std::string>{"1:down:0@10,20", "2:move:0@30,40", "3:up:0@10,20"}));
}

}  // namespace
}  // namespace eng
