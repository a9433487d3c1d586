/*
 * Checks how the canvas scale factor is derived from the screen size, and how anchors, pivots,
 * offsets, local scale and rotation turn into rectangles in screen pixels. Layout values are in
 * reference units and screen bounds in pixels, with the scale factor between them. A changed
 * screen or parent size reaches the rectangles at the next layout pass, which runs as part of a
 * world step or can be called directly. Where no screen size is set, the expected numbers assume
 * 1080 x 1920 and a factor of 1.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/math/Quat.h"
#include "tests/engine/ui/UiTestUtil.h"

namespace eng {
namespace {

using test::ExpectNear;
using test::MakeCanvas;
using test::MakeRect;
using test::RectSpec;

TEST(UiScaler, BlendsWidthAndHeightMatchInLogSpace) {
    struct Case {
        Vec2 screen;
        Vec2 reference;
        float match;
        float factor;
    };
    // The factor is (width ratio)^(1 - match) * (height ratio)^match. In the first case the ratios
    // are 1 and 1.21875, and their geometric mean is 1.10397, where a plain average would give
    // 1.109. For the turned screen the ratios 1.7778 and 0.5625 cancel out to exactly 1.
    const Case cases[] = {
        {{1080, 2340}, {1080, 1920}, 0.5f, std::sqrt(2340.0f / 1920.0f)},  // 1.10397
        {{1440, 2560}, {1080, 1920}, 0.5f, 1440.0f / 1080.0f},             // same shape: 1.3333
        {{1080, 2340}, {1080, 1920}, 0.0f, 1.0f},                          // width decides
        {{1080, 2340}, {1080, 1920}, 1.0f, 2340.0f / 1920.0f},             // height decides
        {{1920, 1080}, {1080, 1920}, 0.5f, 1.0f},                          // turned screen
        {{540, 960}, {1080, 1920}, 0.5f, 0.5f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(UiScaler::Factor(c.screen, c.reference, c.match), c.factor, 1e-4f)
            << c.screen.x << "x" << c.screen.y << " match " << c.match;
}

TEST(UiScaler, RefusesReferenceSizesThatAreNotPositive) {
    World world;
    LogCapture cap;
    UiScaler& s = world.CreateObject("S").AddComponent<UiScaler>();
    // One bad component rejects the whole size and the previous one stays. The scale factor
    // divides by both components, so a zero must not get in.
    s.SetReferenceResolution({0, 1920});
    EXPECT_EQ(s.ReferenceResolution(), Vec2(1080, 1920));
    EXPECT_EQ(cap.Count(LogLevel::Warning, "UiScaler: reference resolution"), 1);
    // Unlike the reference size, a match value out of range is not refused but limited, here to 1.
    s.SetMatchWidthOrHeight(3);
    EXPECT_EQ(s.MatchWidthOrHeight(), 1.0f);
}

TEST(Canvas, CoversTheScreenInReferenceUnits) {
    World world;
    Camera::SetScreenSize(world, 1080, 2340);
    Canvas& canvas = MakeCanvas(world);
    const float f = std::sqrt(2340.0f / 1920.0f);
    EXPECT_NEAR(canvas.ScaleFactor(), f, 1e-4f);
    // Dividing by the factor of about 1.104 makes the canvas roughly 978 x 2120 units, so that
    // multiplying back covers the screen exactly.
    ExpectNear(canvas.Size(), {1080 / f, 2340 / f}, 1e-2f);
    UiBox b = canvas.Rect().ScreenBounds();
    ExpectNear(b.min, {0, 0}, 1e-2f);
    ExpectNear(b.max, {1080, 2340}, 1e-2f);

    // The screen changes size (the device turns): the next layout pass follows it.
    Camera::SetScreenSize(world, 1440, 2560);
    world.Step(test::kDt);
    EXPECT_NEAR(canvas.ScaleFactor(), 1440.0f / 1080.0f, 1e-4f);
    ExpectNear(canvas.Rect().ScreenBounds().max, {1440, 2560}, 1e-2f);
}

TEST(UiRect, AnchorsPivotsAndOffsetsPlaceTheRectangle) {
    struct Case {
        const char* what;
        RectSpec spec;
        Vec2 min, max;  // screen pixels on 1080 x 1920 at factor 1
    };
    // Each spec gives minimum anchor, maximum anchor, pivot, anchored position and size delta. The
    // size is the span between the anchors plus the delta: the bottom bar is 1080 - 100 = 980 wide
    // and, centred by its pivot, runs from x = 50 to 1030. The off-centre pivot lies on the
    // screen's middle, so the left edge is at 540 - 0.25 * 100 = 515.
    const Case cases[] = {
        {"centred", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}}, {490, 935}, {590, 985}},
        {"top left", {{0, 1}, {0, 1}, {0, 1}, {20, -30}, {200, 100}}, {20, 1790}, {220, 1890}},
        {"stretched with margins",
         {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}},
         {10, 10},
         {1070, 1910}},
        {"bottom bar", {{0, 0}, {1, 0}, {0.5f, 0}, {0, 40}, {-100, 120}}, {50, 40}, {1030, 160}},
        {"bottom right corner", {{1, 0}, {1, 0}, {1, 0}, {-10, 10}, {100, 100}}, {970, 10}, {1070, 110}},
        {"off-centre pivot",
         {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.25f, 0.75f}, {0, 0}, {100, 100}},
         {515, 885},
         {615, 985}},
    };
    for (const Case& c : cases) {
        World world;
        Canvas& canvas = MakeCanvas(world);
        UiRect& r = MakeRect(world, canvas.GetTransform(), c.spec);
        UiBox b = r.ScreenBounds();
        ExpectNear(b.min, c.min, 1e-3f, c.what);
        ExpectNear(b.max, c.max, 1e-3f, c.what);
        // The transform's world position is the pivot in screen pixels.
        Vec2 pivot{c.min.x + (c.max.x - c.min.x) * c.spec.pivot.x,
                   c.min.y + (c.max.y - c.min.y) * c.spec.pivot.y};
        ExpectNear(r.ScreenPosition(), pivot, 1e-3f, c.what);
    }
}

TEST(UiRect, ChildrenLayOutInTheirParentAndFollowTheScaleFactor) {
    World world;
    Camera::SetScreenSize(world, 1440, 2560);
    Canvas& canvas = MakeCanvas(world);
    UiRect& panel = MakeRect(world, canvas.GetTransform(),
                             {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400}});
    UiRect& badge = MakeRect(world, panel.GetTransform(), {{1, 1}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {50, 50}});
    const float f = 1440.0f / 1080.0f;
    UiBox b = badge.ScreenBounds();
    // The panel's centre is at (720, 1280) and its top right corner 200 units from that on each
    // axis. The badge is centred on this corner with half a size of 25, and only the unit offsets
    // are multiplied by the factor.
    ExpectNear(b.min, {720 + (200 - 25) * f, 1280 + (200 - 25) * f}, 1e-2f);
    ExpectNear(b.max, {720 + 225 * f, 1280 + 225 * f}, 1e-2f);

    // Resizing the parent moves the child at the next layout pass.
    panel.SetSizeDelta({200, 200});
    // The layout pass is called directly, so the child's new place depends on no other part of a
    // world step.
    world.System<UiSystem>().Layout();
    ExpectNear(badge.ScreenPosition(), {720 + 100 * f, 1280 + 100 * f}, 1e-2f);
}

TEST(UiRect, LocalScaleAndRotationActAboutThePivot) {
    World world;
    Canvas& canvas = MakeCanvas(world);
    UiRect& r = MakeRect(world, canvas.GetTransform(), {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {200, 100}});
    r.GetTransform().SetLocalScale({0.5f, 0.5f, 1});
    UiBox b = r.ScreenBounds();
    ExpectNear(b.min, {100, 100}, 1e-3f);
    ExpectNear(b.max, {200, 150}, 1e-3f);

    r.GetTransform().SetLocalScale({1, 1, 1});
    r.GetTransform().SetLocalRotation(Quat::Euler(0, 0, 90));
    b = r.ScreenBounds();
    // A quarter turn maps an offset (x, y) from the pivot to (-y, x). The 200 x 100 rectangle with
    // its pivot at (100, 100) therefore reaches 100 to the left and 200 upwards.
    ExpectNear(b.min, {0, 100}, 1e-3f);
    ExpectNear(b.max, {100, 300}, 1e-3f);
    // The point lies (-50, 150) from the pivot, which turned back is (150, 50) and so inside the
    // 200 x 100 rectangle.
    EXPECT_TRUE(r.ContainsScreenPoint({50, 250}));
    EXPECT_FALSE(r.ContainsScreenPoint({250, 150})) << "where it lay before turning";

    // A parent's scale (a pulse tween) carries the child with it.
    UiRect& child = MakeRect(world, r.GetTransform(), {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10}});
    // The rotation is undone so that only the scale acts: the child's 10 units become 20 pixels
    // from the pivot at 100.
    r.GetTransform().SetLocalRotation(Quat::Identity());
    r.GetTransform().SetLocalScale({2, 2, 1});
    ExpectNear(child.ScreenBounds().max, {120, 120}, 1e-3f);
}

// A scale of zero has no inverse, so a screen point cannot be mapped back into the rectangle. The
// test must answer false even for the point where the element sits.
TEST(UiRect, ElementScaledToNothingContainsNoPoint) {
    World world;
    Canvas& canvas = MakeCanvas(world);
    UiRect& r = MakeRect(world, canvas.GetTransform(), {});
    EXPECT_TRUE(r.ContainsScreenPoint({540, 960}));
    r.GetTransform().SetLocalScale({0, 0, 0});
    EXPECT_FALSE(r.ContainsScreenPoint({540, 960}));
}

TEST(UiRect, SetSizeAndStretchWorkInTheParentsRectangle) {
    World world;
    Canvas& canvas = MakeCanvas(world);
    UiRect& r = MakeRect(world, canvas.GetTransform(), {{0, 0}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    r.SetSize({500, 300});
    ExpectNear(r.Size(), {500, 300}, 1e-3f);
    // The anchors span the full width and the lower half of the canvas, 1080 x 960. SetSize keeps
    // them and stores the difference, here (-580, -660).
    ExpectNear(r.SizeDelta(), {500 - 1080, 300 - 960}, 1e-3f);
    // Stretch has to replace the anchors as well: with the old ones the rectangle would end near
    // half the height, not at 1920 - 20 = 1900.
    r.Stretch(20);
    UiBox b = r.ScreenBounds();
    ExpectNear(b.min, {20, 20}, 1e-3f);
    ExpectNear(b.max, {1060, 1900}, 1e-3f);
}

}  // namespace
}  // namespace eng
