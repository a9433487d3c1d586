/*
 * Puts labels on a canvas, steps the world and compares the draw items they leave with the labels'
 * own glyph quads and font metrics. A step lays the text out and fills the draw list, so a changed
 * text, outline or shrink setting shows up in the items after the next step. Items are matched to
 * a label through their source id. Glyph quads are in canvas units and draw items in screen
 * pixels; the two agree in size while the canvas scale is 1.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/TextureLibrary.h"
#include "engine/ui/Label.h"
#include "tests/engine/ui/UiTestUtil.h"

namespace eng {
namespace {

using test::MakeCanvas;
using test::MakeRect;

struct LabelTest : ::testing::Test {
    World world;
    // Bound to the world's own draw list, so world has to be declared first.
    DrawList& list = world.System<DrawList>();

    Label& MakeLabel(Canvas& canvas, std::string text, float size, UiAlign align) {
        // The rectangle is centred on its parent: on a 1080 x 1920 screen it covers x 340..740 and
        // y 860..1060, the numbers the placement tests rely on.
        UiRect& r = MakeRect(world, canvas.GetTransform(),
                             {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 200}});
        Label& l = r.Owner().AddComponent<Label>(std::move(text), size);
        l.SetAlignment(align);
        return l;
    }
    // Screen bounds of the label's glyph items this frame.
    UiBox InkBounds(const Label& l, int* count = nullptr) {
        // The box starts inside out, so the first item sets all four edges. A label without items
        // leaves it that way, which is why callers that care also ask for the count.
        UiBox b{{1e9f, 1e9f}, {-1e9f, -1e9f}};
        int n = 0;
        for (const DrawItem& item : list.Items()) {
            if (item.source != l.Id()) continue;
            ++n;
            // An item's position is its centre, so half the size is taken off or added to reach
            // the edges.
            b.min = {std::min(b.min.x, item.position.x - item.size.x / 2),
                     std::min(b.min.y, item.position.y - item.size.y / 2)};
            b.max = {std::max(b.max.x, item.position.x + item.size.x / 2),
                     std::max(b.max.y, item.position.y + item.size.y / 2)};
        }
        if (count) *count = n;
        return b;
    }
};

TEST_F(LabelTest, DrawsOneAtlasGlyphPerVisibleLetter) {
    Canvas& canvas = MakeCanvas(world);
    Label& label = MakeLabel(canvas, "LEVEL 5", 60, UiAlign::Center);
    label.SetColor({1, 1, 0, 1});
    world.Step(test::kDt);
    int count = 0;
    UiBox ink = InkBounds(label, &count);
    // Seven characters less the space leave six items.
    EXPECT_EQ(count, 6);
    const DrawItem* item = list.Find(label);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->space, DrawSpace::Screen);
    EXPECT_EQ(item->kind, DrawKind::Sprite);
    EXPECT_EQ(item->color, Rgba(1, 1, 0, 1));
    const Texture* atlas = world.System<TextureLibrary>().Lookup(item->texture);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->image.width, label.Block().atlas->Width());
    // Centred in the rectangle around the screen's middle.
    EXPECT_NEAR((ink.min.x + ink.max.x) / 2, 540, 4);
    auto glyphs = label.Glyphs();
    // At canvas scale 1 the ink on screen is as wide as the span from the first quad's left edge
    // to the last one's right edge.
    EXPECT_NEAR(ink.max.x - ink.min.x, glyphs.back().max.x - glyphs.front().min.x, 1e-3f);
    EXPECT_LT(ink.max.x - ink.min.x, label.GetFont().Width("LEVEL 5", 60)) << "ink inside the advances";
}

// A label drawn after another may bring glyphs that grow the atlas both read: the one drawn
// first must not be left pointing at the atlas's old layout for the frame.
TEST_F(LabelTest, TextDrawnBeforeAnAtlasGrowsPointsAtItsNewLayout) {
    Canvas& canvas = MakeCanvas(world);
    Label& first = MakeLabel(canvas, "A", 150, UiAlign::Center);
    Label& second = MakeLabel(canvas, "BCDEFGHIJKLMNOP", 150, UiAlign::Center);
    second.SetWrap(true);
    world.Step(test::kDt);
    const FontAtlas* atlas = first.Block().atlas;
    ASSERT_NE(atlas, nullptr);
    ASSERT_EQ(atlas, second.Block().atlas);
    // A guard on the setup: if the atlas had not grown, the checks below would pass without
    // proving anything. Both labels must also share one atlas, which their equal size brings
    // about.
    ASSERT_GT(atlas->Generation(), 1u) << "the second label grew the atlas";
    const DrawItem* item = list.Find(first);
    ASSERT_NE(item, nullptr);
    const GlyphQuad& glyph = first.Glyphs().front();
    // An item addresses its glyph by offset and tiling, the lower corner and the extent of its
    // texture coordinates, so both go stale when the atlas changes size.
    EXPECT_FLOAT_EQ(item->textureOffset.x, glyph.uvMin.x);
    EXPECT_FLOAT_EQ(item->textureOffset.y, glyph.uvMin.y);
    EXPECT_FLOAT_EQ(item->textureTiling.x, glyph.uvMax.x - glyph.uvMin.x);
}

TEST_F(LabelTest, AlignmentPlacesTheTextInItsRectangle) {
    Canvas& canvas = MakeCanvas(world);
    Label& left = MakeLabel(canvas, "Hi", 40, UiAlign::TopLeft);
    Label& right = MakeLabel(canvas, "Hi", 40, UiAlign::BottomRight);
    world.Step(test::kDt);
    UiBox l = InkBounds(left), r = InkBounds(right);
    // The rectangle spans x 340..740, y 860..1060.
    EXPECT_NEAR(l.min.x, 340, 6);
    EXPECT_NEAR(r.max.x, 740, 6);
    // The ascent at 40 is about 37.1 and a capital is about 29.2 high, so the ink starts some 7.9
    // below the top edge, near 1052.
    EXPECT_NEAR(l.max.y, 1060 - (left.GetFont().Ascent(40) - 29.2f), 3) << "cap height below the top line";
    EXPECT_GT(r.min.y, 860);
    // The descent at 40 is 483 / 2048 * 40, about 9.4, so letters without tails end near 869.
    EXPECT_LT(r.min.y, 860 + 12) << "the baseline sits a descent above the bottom";
}

TEST_F(LabelTest, WrapsAtTheRectangleWidthWhenAsked) {
    Canvas& canvas = MakeCanvas(world);
    Label& label = MakeLabel(canvas, "tap anywhere to play the level", 40, UiAlign::Center);
    // PreferredSize answers without a step. Unwrapped, the sentence is one line however narrow the
    // rectangle; wrapped, it is broken at the 400 units of the rectangle.
    EXPECT_NEAR(label.PreferredSize().y, label.GetFont().LineHeight(40), 1e-3f);
    label.SetWrap(true);
    Vec2 wrapped = label.PreferredSize();
    EXPECT_LE(wrapped.x, 400);
    EXPECT_NEAR(wrapped.y, 2 * label.GetFont().LineHeight(40), 1e-3f);
    world.Step(test::kDt);
    UiBox ink = InkBounds(label);
    EXPECT_GE(ink.min.x, 340 - 2);
    EXPECT_LE(ink.max.x, 740 + 2);
}

// The rectangle is 400 wide: a line that fits keeps its size, a longer one is drawn smaller
// to fit, and shrinking is off unless asked for.
TEST_F(LabelTest, ShrinkToFitNarrowsOnlyALineTooWide) {
    Canvas& canvas = MakeCanvas(world);
    Label& fits = MakeLabel(canvas, "2048", 100, UiAlign::Center);
    Label& wide = MakeLabel(canvas, "2048 2048 2048", 100, UiAlign::Center);
    // The control: the same text and size as `wide` without the setting, to show that the text
    // really is too long.
    Label& plain = MakeLabel(canvas, "2048 2048 2048", 100, UiAlign::Center);
    fits.SetShrinkToFit(true);
    wide.SetShrinkToFit(true);
    world.Step(test::kDt);
    EXPECT_FLOAT_EQ(fits.DrawnSize(), 100);
    EXPECT_FLOAT_EQ(plain.DrawnSize(), 100);
    EXPECT_LT(wide.DrawnSize(), 100);
    const UiBox ink = InkBounds(wide);
    EXPECT_GE(ink.min.x, 340 - 1);
    EXPECT_LE(ink.max.x, 740 + 1);
    EXPECT_GT(InkBounds(plain).max.x, 740) << "unshrunk, it overflows";
    // A shorter text grows back to the label's size.
    wide.SetText("8");
    world.Step(test::kDt);
    EXPECT_FLOAT_EQ(wide.DrawnSize(), 100);
}

TEST_F(LabelTest, FollowsTheCanvasScaleWithSharperGlyphs) {
    // The canvas scale becomes 1440 / 1080, so size 40 covers 53.3 pixels and is rasterised from
    // the 56 bucket.
    Camera::SetScreenSize(world, 1440, 2560);
    Canvas& canvas = MakeCanvas(world);
    Label& label = MakeLabel(canvas, "1400", 40, UiAlign::Center);
    world.Step(test::kDt);
    EXPECT_EQ(label.Block().atlas->PixelSize(), Font::BucketFor(40 * 1440.0f / 1080.0f));
    UiBox ink = InkBounds(label);
    auto glyphs = label.Glyphs();
    // The quads stay in canvas units whatever the bucket, so the scale has to be multiplied in
    // before comparing with the ink.
    EXPECT_NEAR(ink.max.x - ink.min.x, (glyphs.back().max.x - glyphs.front().min.x) * 1440.0f / 1080.0f,
                1e-2f);
}

// The shadow is drawn beneath the text; the outline travels on the text's own glyphs, taken
// from the atlas with distance fields and grown to hold it, until it is turned off.
TEST_F(LabelTest, ShadowBeneathTheTextAndTheOutlineOnItsGlyphs) {
    Canvas& canvas = MakeCanvas(world);
    Label& label = MakeLabel(canvas, "OK", 50, UiAlign::Center);
    // The same text without effects gives the bare glyph boxes and a plain atlas to compare with.
    Label& plain = MakeLabel(canvas, "OK", 50, UiAlign::Center);
    label.SetShadow({0, 0, 0, 0.5f}, {3, -3});
    label.SetOutline({0, 0, 0, 1}, 2);
    world.Step(test::kDt);
    auto itemsOf = [&](const Label& l) {
        std::vector<DrawItem> out;
        for (const DrawItem& item : list.Items())
            if (item.source == l.Id()) out.push_back(item);
        return out;
    };
    std::vector<DrawItem> items = itemsOf(label);
    ASSERT_EQ(items.size(), 2u * 2) << "a shadow and the text, a rectangle a glyph each";
    // The width is set in canvas units and reaches the items in pixels, hence the label's world
    // scale.
    const float pixels = 2 * label.GetTransform().LossyScale().y;
    // Items come in drawing order: 0 and 1 are the shadow's glyphs, 2 and 3 the text's, so i + 2
    // is the letter above shadow i.
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(items[i].color, Rgba(0, 0, 0, 0.5f));
        EXPECT_EQ(items[i].outline.a, 0) << "the shadow has no outline";
        EXPECT_FLOAT_EQ(items[i].outlineWidth, pixels) << "but reads the same atlas";
        EXPECT_EQ(items[i + 2].color, Rgba::White());
        EXPECT_EQ(items[i + 2].outline, Rgba(0, 0, 0, 1));
        EXPECT_FLOAT_EQ(items[i + 2].outlineWidth, pixels);
    }
    EXPECT_TRUE(label.Block().atlas->HasDistance());
    EXPECT_FALSE(plain.Block().atlas->HasDistance());
    const auto outlined = label.Glyphs(), bare = plain.Glyphs();
    ASSERT_EQ(outlined.size(), bare.size());
    for (size_t i = 0; i < bare.size(); ++i) {
        // Each quad has to reach at least the outline's width further out on every side, or the
        // outline would be cut off at its edge.
        EXPECT_LE(outlined[i].min.x, bare[i].min.x - 2);
        EXPECT_LE(outlined[i].min.y, bare[i].min.y - 2);
        EXPECT_GE(outlined[i].max.x, bare[i].max.x + 2);
        EXPECT_GE(outlined[i].max.y, bare[i].max.y + 2);
    }

    // Width 0 turns the outline off whatever its colour. The shadow stays, so there are still four
    // items, now from an atlas without distances.
    label.SetOutline({0, 0, 0, 1}, 0);
    world.Step(test::kDt);
    EXPECT_FALSE(label.Block().atlas->HasDistance());
    items = itemsOf(label);
    ASSERT_EQ(items.size(), 2u * 2);
    for (const DrawItem& item : items) EXPECT_EQ(item.outlineWidth, 0);
    EXPECT_EQ(label.Glyphs()[0].min, bare[0].min);
}

TEST_F(LabelTest, SteadyLabelKeepsItsLayoutAndANewTextReplacesIt) {
    Canvas& canvas = MakeCanvas(world);
    Label& label = MakeLabel(canvas, "0", 40, UiAlign::Center);
    world.Step(test::kDt);
    // Where the quads are stored and the atlas revision are noted so that a second step with
    // nothing changed can be seen to leave both alone.
    const GlyphQuad* quads = label.Glyphs().data();
    const uint32_t revision = label.Block().atlas->Revision();
    world.Step(test::kDt);
    EXPECT_EQ(label.Glyphs().data(), quads);
    EXPECT_EQ(label.Block().atlas->Revision(), revision) << "no glyph was added";

    label.SetText("1400");
    world.Step(test::kDt);
    int count = 0;
    InkBounds(label, &count);
    // Items go by letter and not by distinct glyph: the two zeros get one each.
    EXPECT_EQ(count, 4);
    label.SetText("");
    world.Step(test::kDt);
    // An empty text draws nothing, so Find has no item to return and last frame's items are gone
    // too.
    EXPECT_EQ(list.Find(label), nullptr);
}

}  // namespace
}  // namespace eng
