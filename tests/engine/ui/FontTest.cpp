/*
 * Checks text measuring, wrapping, glyph layout, atlas growth and UTF-8 decoding against numbers
 * worked out from the font's own units. Layout fills the caller's vector with quads and returns a
 * block naming the atlas they refer to. Quad y is 0 at the top of the text and grows upwards, so
 * glyphs sit at negative y. Texture coordinates fit one atlas size and must be fetched again after
 * the atlas grows, which is why a block carries a generation.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/ui/Font.h"

namespace eng {
namespace {

// DejaVu Sans: 2048 units to the em, ascent 1901, descent 483, no line gap; 'A' advances 1401.
constexpr float kEm = 2048;

TEST(Font, TheGamesFontsLoadWithTheirRealMetrics) {
    Font& regular = Font::Get(FontStyle::Regular);
    Font& bold = Font::Get(FontStyle::Bold);
    ASSERT_TRUE(regular.Loaded());
    ASSERT_TRUE(bold.Loaded());
    // Font units turn into text units as units / 2048 * size, so the ascent at size 100 is about
    // 92.8. The descent is signed and negative, which makes the line height ascent minus descent:
    // (1901 + 483) / 2048 * 100, about 116.4.
    EXPECT_NEAR(regular.Ascent(100), 1901 / kEm * 100, 0.01f);
    EXPECT_NEAR(regular.Descent(100), -483 / kEm * 100, 0.01f);
    EXPECT_NEAR(regular.LineHeight(100), 2384 / kEm * 100, 0.01f);
    EXPECT_NEAR(regular.Width("A", 100), 1401 / kEm * 100, 0.01f);
    EXPECT_GT(bold.Width("LEVEL 5", 50), regular.Width("LEVEL 5", 50)) << "bold letters are wider";
}

TEST(Font, MeasuresLinesAndWrapsAtSpaces) {
    Font& font = Font::Get(FontStyle::Regular);
    const float lh = font.LineHeight(40);
    // Empty text has no height either, so a caller that wants room for one line must ask
    // LineHeight.
    EXPECT_EQ(font.Measure("", 40), Vec2(0, 0));
    Vec2 one = font.Measure("Score 1400", 40);
    EXPECT_NEAR(one.y, lh, 1e-3f);
    EXPECT_NEAR(font.Measure("Score 1400", 80).x, one.x * 2, 0.01f) << "widths scale with the size";
    EXPECT_LT(font.Width("AV", 100), font.Width("A", 100) + font.Width("V", 100))
        << "kerning pulls AV together";

    Vec2 two = font.Measure("LEVEL\n12", 40);
    EXPECT_NEAR(two.y, 2 * lh, 1e-3f);
    EXPECT_NEAR(two.x, font.Width("LEVEL", 40), 1e-3f);

    // Wrapped at the width of "one two": the third word goes down, the break's space is dropped.
    const float width = font.Width("one two", 40) + 1;
    // The spare unit of width keeps rounding from pushing "two" down as well. The measured x is
    // that of the widest line, not the wrap width passed in.
    Vec2 wrapped = font.Measure("one two three", 40, width);
    EXPECT_NEAR(wrapped.y, 2 * lh, 1e-3f);
    EXPECT_NEAR(wrapped.x, font.Width("one two", 40), 1e-3f);
    // A word longer than the line breaks between letters instead of running past it.
    Vec2 longWord = font.Measure("abcdefghijklmnop", 40, font.Width("abcd", 40) + 0.5f);
    EXPECT_LE(longWord.x, font.Width("abcd", 40) + 0.5f);
    EXPECT_NEAR(longWord.y, 4 * lh, 1e-3f);
}

TEST(Font, LayoutGivesOneQuadPerVisibleGlyphInsideTheBlock) {
    Font& font = Font::Get(FontStyle::Regular);
    std::vector<GlyphQuad> quads;
    TextBlock block = font.Layout("Hi there", 48, quads);
    ASSERT_EQ(quads.size(), 7u) << "the space has no quad";
    ASSERT_NE(block.atlas, nullptr);
    EXPECT_EQ(block.atlas->PixelSize(), 48);
    EXPECT_EQ(block.lines, 1);
    EXPECT_NEAR(block.size.x, font.Width("Hi there", 48), 1e-3f);
    for (const GlyphQuad& q : quads) {
        EXPECT_GE(q.min.x, -1);
        EXPECT_LE(q.max.x, block.size.x + 1);
        EXPECT_LE(q.max.y, 0.5f);
        EXPECT_GE(q.min.y, -block.size.y);
        EXPECT_GT(q.max.x, q.min.x);
        EXPECT_GE(q.uvMin.x, 0);
        EXPECT_LE(q.uvMax.y, 1);
    }
    // The 'H' stands on the baseline and has ink in the atlas at its middle.
    const GlyphQuad& h = quads[0];
    // With y at 0 on the top line, the baseline lies one ascent down: 1901 / 2048 * 48 puts the
    // foot of the H near -44.6.
    EXPECT_NEAR(h.min.y, -font.Ascent(48), 1.5f);
    FontAtlas& atlas = *block.atlas;
    int px = int((h.uvMin.x + h.uvMax.x) * 0.5f * float(atlas.Width()));
    // Coverage counts rows from the top while v runs up from the bottom, hence 1 - uvMax.y.
    int py = int((1 - h.uvMax.y) * float(atlas.Height())) + 2;  // just below the glyph's top edge
    // Going left from the middle by 0.4 of the glyph's width lands a tenth of the way in, on the
    // stem. The middle itself is empty this high up in an H.
    EXPECT_GT(atlas.Coverage(px - int((h.uvMax.x - h.uvMin.x) * float(atlas.Width()) * 0.4f), py), 128)
        << "the left stem of the H";
    const Image& img = atlas.GetImage();
    EXPECT_EQ(img.width, atlas.Width());
    // The image counts its rows from the bottom, so the same row is Height - 1 - py. The pixel
    // lies between the stems, where the colour must be white even without ink.
    EXPECT_EQ(img.Pixel(px, atlas.Height() - 1 - py).r, 1.0f) << "coverage sits in alpha over white";

    // Centred about x = 0 when no width is given.
    TextLayoutOptions centred;
    centred.align = TextAlign::Center;
    font.Layout("Hi there", 48, quads, centred);
    EXPECT_NEAR(quads.front().min.x + quads.back().max.x, 0, 6);
}

TEST(Font, ScreenPixelsPickTheAtlasBucket) {
    Font& font = Font::Get(FontStyle::Regular);
    struct Case {
        float pixels;
        int bucket;
    };
    // Sizes round up to the next bucket, 41 to 48 and 53.3 to 56, and are held within 10 and 192
    // at the ends.
    for (Case c : {Case{5, 10}, Case{40, 40}, Case{41, 48}, Case{53.3f, 56}, Case{1000, 192}})
        EXPECT_EQ(Font::BucketFor(c.pixels), c.bucket) << c.pixels;
    std::vector<GlyphQuad> small, large;
    TextLayoutOptions options;
    // The raster scale multiplies the size before the bucket is picked, 20 * 4 = 80, and leaves
    // the quads in text units.
    options.rasterScale = 4;
    TextBlock a = font.Layout("8", 20, small);
    TextBlock b = font.Layout("8", 20, large, options);
    EXPECT_EQ(a.atlas->PixelSize(), 20);
    EXPECT_EQ(b.atlas->PixelSize(), 80);
    // Bitmap boxes are rounded out to whole pixels of their bucket, so up to a pixel apart.
    EXPECT_NEAR(small[0].max.x - small[0].min.x, large[0].max.x - large[0].min.x, 1.0f)
        << "the same size in text units, sharper pixels";
}

TEST(Font, AtlasGrowsAndNewLayoutsFollowIt) {
    // A font of its own starts with an atlas that no other test has filled, so the growth happens
    // here and not earlier.
    Font font(Font::kRegularPath);
    std::vector<GlyphQuad> quads;
    TextBlock first = font.Layout("A", 192, quads);
    const uint32_t generation = first.generation;
    const float uvWidth = quads[0].uvMax.x - quads[0].uvMin.x;

    std::string many;
    for (char32_t cp = 0x410; cp < 0x450; ++cp) {  // Cyrillic capitals and small letters
        // Two-byte UTF-8, good for code points from 0x80 to 0x7FF: 0x410 gives 0xD0 (0xC0 | 0x10)
        // and 0x90 (0x80 | 0x10).
        many += char(0xC0 | (cp >> 6));
        many += char(0x80 | (cp & 0x3F));
    }
    TextBlock grown = font.Layout(many, 192, quads);
    EXPECT_GT(grown.generation, generation);
    // 64 and not 65: Layout replaces what the vector held, here the quad of the first "A".
    EXPECT_EQ(quads.size(), 64u);

    // The "A" is laid out again because its earlier coordinates were fractions of the smaller
    // atlas.
    font.Layout("A", 192, quads);
    FontAtlas& atlas = *grown.atlas;
    EXPECT_LT(quads[0].uvMax.x - quads[0].uvMin.x, uvWidth) << "the same glyph in a bigger atlas";
    int x0 = int(quads[0].uvMin.x * float(atlas.Width())), x1 = int(quads[0].uvMax.x * float(atlas.Width()));
    int top = int((1 - quads[0].uvMax.y) * float(atlas.Height()));
    int ink = 0;
    for (int x = x0; x < x1; ++x) ink += atlas.Coverage(x, top + 10) > 0;
    EXPECT_GT(ink, 0) << "the A kept its pixels when the atlas grew";
}

TEST(Font, MissingOrDamagedFileIsLoggedAndFallsBackToAFixedMetric) {
    // The capture has to exist before the fonts are built, since loading and its error messages
    // happen in the constructor.
    LogCapture cap;
    Font missing("/nonexistent/NoSuchFont.ttf");
    EXPECT_FALSE(missing.Loaded());
    EXPECT_EQ(cap.Count(LogLevel::Error, "Font: cannot open /nonexistent/NoSuchFont.ttf"), 1);
    Vec2 m = missing.Measure("abc", 10);
    // Without a font each letter advances 0.55 of the size: 3 * 10 * 0.55 = 16.5.
    EXPECT_NEAR(m.x, 16.5f, 1e-4f);
    EXPECT_GT(m.y, 10);
    std::vector<GlyphQuad> quads;
    TextBlock block = missing.Layout("abc\nde", 10, quads);
    EXPECT_TRUE(quads.empty());
    EXPECT_EQ(block.lines, 2);
    EXPECT_EQ(block.atlas, nullptr);

    auto path = std::filesystem::temp_directory_path() /
                ("bt_ui_damaged_font_" + std::to_string(::getpid()) + ".ttf");
    // The unnamed stream closes at the end of this statement, so the bytes are on disk before the
    // font opens the file.
    std::ofstream(path) << "this is not a font";
    Font damaged(path);
    EXPECT_FALSE(damaged.Loaded());
    EXPECT_EQ(cap.Count(LogLevel::Error, "is not a TrueType font"), 1);
    EXPECT_GT(damaged.Width("x", 10), 0);
    std::filesystem::remove(path);
}

TEST(Font, DecodesUtf8AndReplacesBrokenSequences) {
    struct Case {
        std::string text;
        std::vector<char32_t> points;
    };
    // A broken lead byte yields one U+FFFD and the byte after it is still decoded by itself, as
    // with the '(' case. "\xFF" and "a" are separate literals because a hex escape would otherwise
    // take the 'a' as another digit.
    const Case cases[] = {
        {"A", {'A'}},
        {"\xC3\xA9", {0xE9}},
        {"\xE2\x82\xAC!", {0x20AC, '!'}},
        {"\xF0\x9F\x99\x82", {0x1F642}},
        {"\xC3", {0xFFFD}},
        {"\xC3\x28", {0xFFFD, '('}},
        {"\xFF"
         "a",
         {0xFFFD, 'a'}},
    };
    for (const Case& c : cases) {
        std::vector<char32_t> got;
        // NextCodePoint moves i forward itself, so it must consume at least one byte even of
        // broken input or this loop would not end.
        for (size_t i = 0; i < c.text.size();) got.push_back(NextCodePoint(c.text, i));
        EXPECT_EQ(got, c.points) << c.text;
    }
}

}  // namespace
}  // namespace eng
