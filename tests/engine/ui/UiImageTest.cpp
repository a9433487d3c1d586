/*
 * Checks how fills cut an image's rectangle and how images turn into draw items. The UiFill tests
 * call the geometry functions directly, without a world. The UiImageTest tests build a world with
 * one canvas, put images under it, step the world and look up what the DrawList holds for each
 * image. A change made through a setter is read back only after another Step, because the step is
 * what rebuilds the list, and the item is then looked up afresh.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/TextureLibrary.h"
#include "engine/ui/UiFill.h"
#include "engine/ui/UiImage.h"
#include "tests/engine/ui/UiTestUtil.h"

namespace eng {
namespace {

using test::ExpectNear;
using test::MakeCanvas;
using test::MakeRect;

// One fraction cuts the rectangle and the texture alike, so the visible part is not stretched.
// With a width of 100 and an amount of 0.25, Left keeps x from -50 to -25 with u from 0 to 0.25,
// and Right keeps x from 25 to 50 with u from 0.75 to 1.
TEST(UiFill, LinearFillsCutTheRectangleAndTheTextureFromTheirOrigin) {
    const UiBox rect{{-50, -10}, {50, 10}};
    const UiBox uv{{0, 0}, {1, 1}};
    struct Case {
        FillMethod method;
        FillOrigin origin;
        float amount;
        UiBox rect, uv;
    };
    // Amounts outside 0 to 1 are clamped: 1.7 gives back the whole rectangle, and -1 collapses it
    // to zero width at the origin's edge. NaN must end up the same as empty, so that no NaN
    // coordinate reaches the quad.
    const Case cases[] = {
        {FillMethod::Horizontal, FillOrigin::Left, 0.25f, {{-50, -10}, {-25, 10}}, {{0, 0}, {0.25f, 1}}},
        {FillMethod::Horizontal, FillOrigin::Right, 0.25f, {{25, -10}, {50, 10}}, {{0.75f, 0}, {1, 1}}},
        {FillMethod::Vertical, FillOrigin::Bottom, 0.5f, {{-50, -10}, {50, 0}}, {{0, 0}, {1, 0.5f}}},
        {FillMethod::Vertical, FillOrigin::Top, 0.5f, {{-50, 0}, {50, 10}}, {{0, 0.5f}, {1, 1}}},
        {FillMethod::Horizontal, FillOrigin::Left, 1.7f, rect, uv},                                 // clamped
        {FillMethod::Horizontal, FillOrigin::Left, -1, {{-50, -10}, {-50, 10}}, {{0, 0}, {0, 1}}},  // empty
        {FillMethod::Horizontal, FillOrigin::Left, NAN, {{-50, -10}, {-50, 10}}, {{0, 0}, {0, 1}}},
    };
    for (const Case& c : cases) {
        FillPart p = LinearFill(rect, uv, c.method, c.origin, c.amount);
        // The boxes are compared exactly, which works because amounts such as 0.25 and 0.5 cut
        // these sides without rounding.
        EXPECT_EQ(p.rect, c.rect) << int(c.method) << " " << int(c.origin) << " " << c.amount;
        EXPECT_EQ(p.uv, c.uv) << int(c.method) << " " << int(c.origin) << " " << c.amount;
    }
}

// The polygon starts with the centre, then the point on the edge where the pie begins, then each
// corner passed, then the point where it ends. The amount is a share of the full turn, so 0.25 is
// 90 degrees.
TEST(UiFill, RadialFillIsAPieFromTheOriginInTheTurningDirection) {
    const UiBox rect{{-1, -1}, {1, 1}};
    // The caller owns the buffer, and a call fills only as many points as it returns. The calls
    // below share it, so entries past the returned count may be left over from an earlier one.
    Vec2 pts[kMaxRadialPoints];

    // A quarter clockwise from the top: centre, top middle, top right corner, right middle.
    int n = RadialFillPolygon(rect, FillOrigin::Top, true, 0.25f, pts);
    ASSERT_EQ(n, 4);
    ExpectNear(pts[0], {0, 0}, 1e-5f);
    ExpectNear(pts[1], {0, 1}, 1e-5f);
    ExpectNear(pts[2], {1, 1}, 1e-5f);
    ExpectNear(pts[3], {1, 0}, 1e-5f);

    // The same quarter counter-clockwise goes left.
    n = RadialFillPolygon(rect, FillOrigin::Top, false, 0.25f, pts);
    ASSERT_EQ(n, 4);
    ExpectNear(pts[2], {-1, 1}, 1e-5f);
    ExpectNear(pts[3], {-1, 0}, 1e-5f);

    // An eighth from the bottom, clockwise, ends at the bottom left corner.
    n = RadialFillPolygon(rect, FillOrigin::Bottom, true, 0.125f, pts);
    // An eighth is 45 degrees, which ends exactly on the corner. The corner and the end point are
    // then one point, so the count is 3 and not 4.
    ASSERT_EQ(n, 3);
    ExpectNear(pts[2], {-1, -1}, 1e-5f);

    // Full: the four corners, closed back at the start.
    n = RadialFillPolygon(rect, FillOrigin::Right, true, 1, pts);
    // Seven points: the centre, the start at the right middle, four corners, and the start again
    // to close the turn.
    ASSERT_EQ(n, 7);
    ExpectNear(pts[1], {1, 0}, 1e-5f);
    ExpectNear(pts[6], {1, 0}, 1e-5f);

    // A count of 0 means there is nothing to draw, either because the amount is zero or because
    // the rectangle has no width.
    EXPECT_EQ(RadialFillPolygon(rect, FillOrigin::Top, true, 0, pts), 0);
    EXPECT_EQ(RadialFillPolygon(UiBox{{0, 0}, {0, 5}}, FillOrigin::Top, true, 0.5f, pts), 0);
}

// The world is declared first because the canvas and the draw list are references into it, and
// members are initialised in order.
struct UiImageTest : ::testing::Test {
    World world;
    Canvas& canvas = MakeCanvas(world);
    DrawList& list = world.System<DrawList>();

    // Without a parent the image goes directly under the fixture's canvas. The image shares its
    // object with the UiRect that places it.
    UiImage& MakeImage(const test::RectSpec& spec, Transform* parent = nullptr) {
        UiRect& r = MakeRect(world, parent ? *parent : canvas.GetTransform(), spec, "Image");
        return r.Owner().AddComponent<UiImage>();
    }
};

TEST_F(UiImageTest, DrawsAScreenItemWithItsColourAndTexture) {
    UiImage& img = MakeImage({{0, 0}, {0, 0}, {0, 0}, {100, 200}, {300, 50}});
    img.SetColor({1, 0, 0, 0.5f});
    img.SetTexture(Textures::kRing);
    world.Step(test::kDt);
    const DrawItem* item = list.Find(img);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->space, DrawSpace::Screen);
    EXPECT_EQ(item->kind, DrawKind::Sprite);
    EXPECT_EQ(item->texture, world.System<TextureLibrary>().Find(Textures::kRing));
    // Anchors and pivot at the lower left corner put that corner at (100, 200), while the item
    // holds the centre: 100 + 300 / 2 = 250 and 200 + 50 / 2 = 225.
    ExpectNear({item->position.x, item->position.y}, {250, 225}, 1e-3f);
    ExpectNear(item->size, {300, 50}, 1e-3f);
    EXPECT_EQ(item->color, Rgba(1, 0, 0, 0.5f));
    ExpectNear(item->textureOffset, {0, 0}, 0);
    ExpectNear(item->textureTiling, {1, 1}, 0);
}

TEST_F(UiImageTest, HorizontalFillShrinksTheQuadAndItsTexture) {
    UiImage& img = MakeImage({{0, 0}, {0, 0}, {0.5f, 0.5f}, {500, 500}, {400, 40}});
    img.SetFill(FillMethod::Horizontal);
    img.SetFillOrigin(FillOrigin::Left);
    img.SetFillAmount(0.45f / 0.9f);
    world.Step(test::kDt);
    const DrawItem* item = list.Find(img);
    ASSERT_NE(item, nullptr);
    ExpectNear(item->size, {200, 40}, 1e-3f);
    // The full bar is 400 wide around x = 500, so it spans 300 to 700. The left half spans 300 to
    // 500, which moves the centre to 400.
    ExpectNear({item->position.x, item->position.y}, {400, 500}, 1e-3f);
    ExpectNear(item->textureTiling, {0.5f, 1}, 1e-6f);

    img.SetFillAmount(0);
    world.Step(test::kDt);
    EXPECT_EQ(list.Find(img), nullptr) << "an empty bar draws nothing";
}

// A partial pie passes its settings to the material as floats, the origin as the number of its
// enum value. The direction is not set here, so the last check also fixes clockwise as the
// default.
TEST_F(UiImageTest, PartialRadialFillCarriesItsFillInTheMaterial) {
    UiImage& img = MakeImage({});
    img.SetFill(FillMethod::Radial360);
    img.SetFillOrigin(FillOrigin::Top);
    img.SetFillAmount(0.3f);
    world.Step(test::kDt);
    const DrawItem* item = list.Find(img);
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->material, nullptr);
    EXPECT_FLOAT_EQ(item->material->GetFloat("_FillAmount"), 0.3f);
    EXPECT_FLOAT_EQ(item->material->GetFloat("_FillOrigin"), float(int(FillOrigin::Top)));
    EXPECT_FLOAT_EQ(item->material->GetFloat("_FillClockwise"), 1.0f);

    img.SetFillAmount(1);
    world.Step(test::kDt);
    // The item itself must exist before its material is looked at; otherwise a missing item would
    // be dereferenced.
    ASSERT_NE(list.Find(img), nullptr);
    EXPECT_EQ(list.Find(img)->material, nullptr) << "a full pie is a plain quad";
}

TEST_F(UiImageTest, PreserveAspectFitsTheTextureInsideTheRectangle) {
    world.System<TextureLibrary>().Add("wide", Image(200, 100, Rgba::White()));
    UiImage& img = MakeImage({{0, 0}, {0, 0}, {0.5f, 0.5f}, {300, 300}, {100, 100}});
    img.SetTexture("wide");
    img.SetPreserveAspect(true);
    world.Step(test::kDt);
    ASSERT_NE(list.Find(img), nullptr);
    // The texture is twice as wide as high. Fitting 200 by 100 into a 100 by 100 square scales it
    // by 0.5, the smaller of the two ratios, to 100 by 50.
    ExpectNear(list.Find(img)->size, {100, 50}, 1e-3f);
}

// Alpha set on the panel's rectangle multiplies into the child's colour, and switching the panel's
// object off removes the child's item too, although the child was never switched off itself.
TEST_F(UiImageTest, GroupAlphaAndInactiveObjectsHideDrawing) {
    UiImage& panel = MakeImage({});
    UiImage& icon = MakeImage({}, &panel.GetTransform());
    panel.Rect().SetAlpha(0.5f);
    world.Step(test::kDt);
    ASSERT_NE(list.Find(icon), nullptr);
    EXPECT_FLOAT_EQ(list.Find(icon)->color.a, 0.5f);

    panel.Owner().SetActive(false);
    world.Step(test::kDt);
    EXPECT_EQ(list.Find(icon), nullptr);
    EXPECT_EQ(list.Find(panel), nullptr);
}

TEST_F(UiImageTest, CanvasesDrawInSortOrderAndChildrenOverParents) {
    // This canvas gets its image before the fixture's canvas does, yet its sort order of 5 against
    // 0 must put that image last.
    Canvas& top = MakeCanvas(world, "Top", 5);
    UiImage& overlay = MakeImage({}, &top.GetTransform());
    UiImage& back = MakeImage({});
    UiImage& front = MakeImage({}, &back.GetTransform());
    UiImage& sibling = MakeImage({});
    world.Step(test::kDt);
    std::vector<uint64_t> order;
    for (const DrawItem& item : list.Items())
        if (item.space == DrawSpace::Screen) order.push_back(item.source);
    // Inside one canvas a parent comes first, then its child, then the parent's next sibling.
    EXPECT_EQ(order, (std::vector<uint64_t>{back.Id(), front.Id(), sibling.Id(), overlay.Id()}));
}

TEST_F(UiImageTest, SteadyFrameKeepsTheDrawListStorage) {
    for (int i = 0; i < 20; ++i) MakeImage({{0, 0}, {0, 0}, {0, 0}, {float(i * 10), 0}, {10, 10}});
    world.Step(test::kDt);
    // The address is only compared, never read through. If the second step had moved the items to
    // a new buffer, it would differ.
    const DrawItem* first = list.Items().data();
    const size_t count = list.Items().size();
    world.Step(test::kDt);
    EXPECT_EQ(list.Items().data(), first);
    EXPECT_EQ(list.Items().size(), count);
}

}  // namespace
}  // namespace eng
