// Every value readable for every player: digits inside their ball, ink that stands out, a
// palette whose neighbouring values stay apart under the common colour blindnesses, and a
// second cue that neighbours never share.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/ui/Font.h"
#include "game/gameplay/BubbleLook.h"
#include "game/gameplay/BubbleTemplate.h"
#include "game/gameplay/BubbleType.h"
#include "game/scenes/ContentLoader.h"

namespace {

using eng::Rgba;

std::array<ColorTypeInfo, kBubbleTypeCount> Palette() {
    return content::LoadColors(content::ContentDir() / "colors.json");
}

// The digits' ink box at a line height (ascent to descent) of `lineHeight`, from the game's
// own font, glyph by glyph.
eng::Vec2 InkBox(const std::string& text, float lineHeight) {
    eng::Font& font = eng::Font::Get(eng::FontStyle::Bold);
    const float em = 1000.0f;  // laid out large, then scaled down
    std::vector<eng::GlyphQuad> quads;
    font.Layout(text, em, quads);
    eng::Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    for (const auto& q : quads) {
        lo = {std::min(lo.x, q.min.x), std::min(lo.y, q.min.y)};
        hi = {std::max(hi.x, q.max.x), std::max(hi.y, q.max.y)};
    }
    const float perUnit = lineHeight / (font.Ascent(em) - font.Descent(em));
    return {(hi.x - lo.x) * perUnit, (hi.y - lo.y) * perUnit};
}

TEST(BubbleLook, EveryValueFitsInsideItsBall) {
    ASSERT_TRUE(eng::Font::Get(eng::FontStyle::Bold).Loaded());
    // The shot and the chain share the template's ball; the box's corners stay inside it.
    for (int n = 0; n < kBubbleTypeCount; ++n) {
        const std::string text = BubbleTypeToString(FromNumber(n));
        const float h = kBubbleBallDiameter * bt::LabelHeightShare(text.size());
        const eng::Vec2 box = InkBox(text, h);
        ASSERT_GT(box.x, 0.0f) << text;
        const float corner = std::sqrt(box.x * box.x + box.y * box.y) * 0.5f;
        EXPECT_LT(corner, kBubbleBallDiameter * 0.5f * 0.95f) << '"' << text << "\" is " << box.x << " wide";
    }
    // And short values keep their full size.
    EXPECT_FLOAT_EQ(bt::LabelHeightShare(1), 0.45f);
    EXPECT_FLOAT_EQ(bt::LabelHeightShare(2), 0.45f);
}

TEST(BubbleLook, DigitsStandOutFromEveryBallByAtLeastThreeToOne) {
    for (const ColorTypeInfo& c : Palette()) {
        const Rgba ball = bt::DrawnColor(c);
        const float ratio = bt::ContrastRatio(bt::ReadableInk(ball), ball);
        EXPECT_GE(ratio, 3.0f) << BubbleTypeToString(c.type);
    }
    // The ratio itself: white on black is 21, a colour on itself 1.
    EXPECT_NEAR(bt::ContrastRatio(Rgba::White(), {0, 0, 0, 1}), 21.0f, 0.01f);
    EXPECT_NEAR(bt::ContrastRatio({0.4f, 0.5f, 0.6f, 1}, {0.4f, 0.5f, 0.6f, 1}), 1.0f, 1e-5f);
}

// Colour blindness simulated on linear RGB (full-severity matrices of Machado, Oliveira and
// Fernandes, 2009), distances taken in CIELAB.
struct Vision {
    const char* name;
    float m[3][3];
};
constexpr Vision kVisions[] = {
    {"normal", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
    {"protanopia",
     {{0.152286f, 1.052583f, -0.204868f},
      {0.114503f, 0.786281f, 0.099216f},
      {-0.003882f, -0.048116f, 1.051998f}}},
    {"deuteranopia",
     {{0.367322f, 0.860646f, -0.227968f},
      {0.280085f, 0.672501f, 0.047413f},
      {-0.011820f, 0.042940f, 0.968881f}}},
    {"tritanopia",
     {{1.255528f, -0.076749f, -0.178779f},
      {-0.078411f, 0.930809f, 0.147602f},
      {0.004733f, 0.691367f, 0.303900f}}},
};

float Linear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

std::array<float, 3> Lab(const Rgba& c, const Vision& v) {
    const float l[3] = {Linear(c.r), Linear(c.g), Linear(c.b)};
    float s[3];
    for (int i = 0; i < 3; ++i)
        s[i] = std::clamp(v.m[i][0] * l[0] + v.m[i][1] * l[1] + v.m[i][2] * l[2], 0.0f, 1.0f);
    const float x = (0.4124f * s[0] + 0.3576f * s[1] + 0.1805f * s[2]) / 0.95047f;
    const float y = 0.2126f * s[0] + 0.7152f * s[1] + 0.0722f * s[2];
    const float z = (0.0193f * s[0] + 0.1192f * s[1] + 0.9505f * s[2]) / 1.08883f;
    auto f = [](float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.0f / 116.0f; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

float DeltaE(const std::array<float, 3>& a, const std::array<float, 3>& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

TEST(BubbleLook, NeighbouringValuesStayApartForTheCommonColourBlindnesses) {
    const auto palette = Palette();
    // About twice what a glance tells apart: 1 and 2, 2 and 4 … never look alike.
    constexpr float kNeighbours = 20.0f;
    for (const Vision& v : kVisions) {
        SCOPED_TRACE(v.name);
        for (int n = 0; n + 1 < kBubbleTypeCount; ++n) {
            const float d = DeltaE(Lab(bt::DrawnColor(palette[size_t(n)]), v),
                                   Lab(bt::DrawnColor(palette[size_t(n + 1)]), v));
            EXPECT_GE(d, kNeighbours)
                << BubbleTypeToString(FromNumber(n)) << " and " << BubbleTypeToString(FromNumber(n + 1));
        }
    }
    // With normal vision no two values look alike at all (1 and 2048 included).
    for (int a = 0; a < kBubbleTypeCount; ++a)
        for (int b = a + 1; b < kBubbleTypeCount; ++b)
            EXPECT_GE(DeltaE(Lab(bt::DrawnColor(palette[size_t(a)]), kVisions[0]),
                             Lab(bt::DrawnColor(palette[size_t(b)]), kVisions[0])),
                      15.0f)
                << BubbleTypeToString(FromNumber(a)) << " and " << BubbleTypeToString(FromNumber(b));
}

TEST(BubbleLook, NeighbouringValuesNeverShareTheirSecondCue) {
    for (int n = 0; n + 1 < kBubbleTypeCount; ++n)
        EXPECT_NE(bt::CueFor(FromNumber(n)), bt::CueFor(FromNumber(n + 1)))
            << BubbleTypeToString(FromNumber(n));
    // Plain, ring, dots, and again: a rule a player can learn.
    EXPECT_EQ(bt::CueFor(EBubbleType::B_1), bt::BubbleCue::None);
    EXPECT_EQ(bt::CueFor(EBubbleType::B_2), bt::BubbleCue::Ring);
    EXPECT_EQ(bt::CueFor(EBubbleType::B_4), bt::BubbleCue::Dots);
    EXPECT_EQ(bt::CueFor(EBubbleType::B_8), bt::BubbleCue::None);
}

}  // namespace
