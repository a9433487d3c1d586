// Where a window that keeps the screen's shape draws the game, and where its touches land.
#include <gtest/gtest.h>

#include "engine/backend/sdl/SdlPlatform.h"

namespace eng {
namespace {

TEST(WindowView, TheScreensShapeIsCentredWithBarsWhereTheWindowIsWiderOrTaller) {
    struct Case {
        int w, h;
        PixelRect expected;
    };
    for (const Case& c : {Case{540, 960, {0, 0, 540, 960}},       // the shape itself: no bars
                          Case{1920, 1080, {656, 0, 608, 1080}},  // wide: bars left and right
                          Case{540, 1200, {0, 120, 540, 960}},    // tall: bars above and below
                          Case{1, 1, {0, 0, 1, 1}}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_EQ(FitAspect(c.w, c.h, 1080, 1920), c.expected);
    }
    EXPECT_EQ(FitAspect(800, 600, 0, 0), (PixelRect{0, 0, 800, 600})) << "no shape, no bars";
}

// A 1920 x 1080 drawable in a 960 x 540 window (pixel density 2), the view 608 wide at x 656.
TEST(WindowView, WindowPointsMapIntoTheViewAndTheBarsClampToItsEdges) {
    const PixelRect view{656, 0, 608, 1080};
    const Vec2 window{960, 540}, drawable{1920, 1080};
    struct Case {
        Vec2 at, expected;
    };
    for (const Case& c : {Case{{480, 270}, {304, 540}},  // the middle
                          Case{{328, 540}, {0, 0}},      // the view's bottom left corner
                          Case{{10, 0}, {0, 1080}},      // over the left bar, at the top
                          Case{{950, 100}, {608, 880}}}) {
        SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y));
        const Vec2 p = WindowToScreen(c.at, window, drawable, view);
        EXPECT_FLOAT_EQ(p.x, c.expected.x);
        EXPECT_FLOAT_EQ(p.y, c.expected.y);
    }
}

}  // namespace
}  // namespace eng
