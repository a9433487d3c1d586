#include <gtest/gtest.h>

#include <string>

#include "tools/raster/Canvas.h"

namespace {

const eng::Rgba kPaper(1, 1, 1, 1);
const eng::Rgba kInk(0, 0, 0, 1);

// Inked pixels of `text` drawn at scale 2, and the columns they reach.
struct Ink {
    int pixels = 0;
    int right = -1;
};
Ink Draw(const std::string& text) {
    tools::Canvas c(200, 40, kPaper);
    c.Text(4, 4, text, 2, kInk);
    Ink ink;
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
            if (c.Pixel(x, y).r < 0.5f) {
                ++ink.pixels;
                ink.right = std::max(ink.right, x);
            }
    return ink;
}

// A glyph is drawn whole however short the text: a lone "8" has half the ink of "88".
TEST(CanvasText, ShortTextsKeepEveryStroke) {
    for (const char* glyph : {"8", "0", "%", "W"}) {
        SCOPED_TRACE(glyph);
        const Ink one = Draw(glyph), two = Draw(std::string(glyph) + glyph);
        EXPECT_GT(one.pixels, 0);
        EXPECT_EQ(2 * one.pixels, two.pixels);
    }
}

// "%" is drawn by hand (the font's own reads like a "7"): a dot at the top left and one at the
// bottom right of its cell, in the font's advance.
TEST(CanvasText, PercentHasItsTwoDotsAndKeepsTheSpacing) {
    tools::Canvas c(40, 40, kPaper);
    c.Text(4, 4, "%", 2, kInk);
    EXPECT_LT(c.Pixel(5, 5).r, 0.5f);
    EXPECT_LT(c.Pixel(12, 16).r, 0.5f);
    EXPECT_GT(c.Pixel(5, 11).r, 0.5f) << "left of the stroke, between the dots, is paper";
    const float advance = tools::Canvas::TextWidth("5%", 2) - tools::Canvas::TextWidth("5", 2);
    EXPECT_EQ(Draw("5%5").right - Draw("5").right, int(advance + tools::Canvas::TextWidth("5", 2)));
}

}  // namespace
