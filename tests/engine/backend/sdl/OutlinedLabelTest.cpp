// An interface label's outline, drawn in the glyphs' own pass, against the look it keeps:
// eight copies of the text in the outline's colour, offset by its width all round, beneath
// the text.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "OffscreenFixture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"

namespace eng::test {
namespace {

using OutlinedLabelTest = Offscreen;

// What a frame shows of one label: how dark its halo is (the background's light taken off,
// summed), and the pixels themselves for a side by side comparison.
struct Look {
    Image pixels;
    double halo = 0;  // sum over pixels of the light taken off the background, 0..1 each
    int inked = 0;    // pixels of nearly pure ink
};

class LabelScene {
public:
    explicit LabelScene(World& world) : _world(world) {
        SceneObject& root = world.CreateObject("Canvas");
        // One canvas unit to a pixel.
        root.AddComponent<UiScaler>().SetReferenceResolution(
            {float(Offscreen::kWidth), float(Offscreen::kHeight)});
        _canvas = &root.AddComponent<Canvas>();
    }

    Label& Add(const std::string& text, float size, Vec2 at, Rgba color) {
        SceneObject& obj = _world.CreateObject("Label", &_canvas->GetTransform());
        UiRect& r = obj.AddComponent<UiRect>();
        r.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        r.SetAnchoredPosition(at);
        r.SetSizeDelta({200, 120});
        Label& l = obj.AddComponent<Label>(text, size);
        l.SetStyle(FontStyle::Bold);
        l.SetColor(color);
        return l;
    }

private:
    World& _world;
    Canvas* _canvas = nullptr;
};

Look Measure(const Image& frame) {
    Look look;
    look.pixels = frame;
    const Rgba bg = Offscreen::kBackground;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const Rgba p = frame.Pixel(x, y);
            if (p.r > 0.95f && p.g > 0.95f && p.b > 0.95f) ++look.inked;
            // Dark only where the background lost light in every channel: ink adds light.
            if (p.r <= bg.r + 0.01f && p.g <= bg.g + 0.01f && p.b <= bg.b + 0.01f)
                look.halo += 1 - (p.r + p.g + p.b) / (bg.r + bg.g + bg.b);
        }
    return look;
}

// The mean difference of the pixels where either frame shows something besides the background.
double MeanDifference(const Image& a, const Image& b) {
    const Rgba bg = Offscreen::kBackground;
    auto plain = [&](const Rgba& p) {
        return std::fabs(p.r - bg.r) < 0.01f && std::fabs(p.g - bg.g) < 0.01f &&
               std::fabs(p.b - bg.b) < 0.01f;
    };
    double sum = 0;
    int n = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const Rgba p = a.Pixel(x, y), q = b.Pixel(x, y);
            if (plain(p) && plain(q)) continue;
            sum += (std::fabs(p.r - q.r) + std::fabs(p.g - q.g) + std::fabs(p.b - q.b)) / 3;
            ++n;
        }
    return n ? sum / n : 0;
}

// Outlined text in one pass looks as the eight copies did, at several widths and a fade, and
// costs one rectangle a glyph.
TEST_F(OutlinedLabelTest, LooksAsEightOffsetCopiesBeneathTheTextWould) {
    struct Case {
        float size, width, alpha, inkAlpha;
    };
    const Case cases[] = {
        {66, 3, 0.35f, 1},     // the goal value's
        {40, 2, 0.35f, 1},     // small text, a thin outline
        {66, 4.5f, 0.6f, 1},   // wide and darker
        {66, 3, 0.35f, 0.5f},  // see-through ink: the halo shows beneath it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size) + ", width " + std::to_string(c.width) + ", alpha " +
                     std::to_string(c.alpha) + ", ink alpha " + std::to_string(c.inkAlpha));
        SetUp();  // a fresh world
        LabelScene scene(*world);
        const Rgba ink{1, 1, 1, c.inkAlpha}, dark{0, 0, 0, c.alpha};
        Label& outlined = scene.Add("2048", c.size, {0, 0}, ink);
        outlined.SetOutline({0, 0, 0, c.alpha}, c.width);
        // The same look made of nine labels.
        std::vector<Label*> copies;
        const float w = c.width, d = c.width * 0.7071f;
        for (Vec2 o : {Vec2{w, 0}, Vec2{-w, 0}, Vec2{0, w}, Vec2{0, -w}, Vec2{d, d}, Vec2{-d, d}, Vec2{d, -d},
                       Vec2{-d, -d}})
            copies.push_back(&scene.Add("2048", c.size, o, dark));
        copies.push_back(&scene.Add("2048", c.size, {0, 0}, ink));
        for (Label* l : copies) l->Owner().SetActive(false);

        const Look one = Measure(Frame());
        const int quads = platform->Renderer().LastFrame().quads;
        outlined.Owner().SetActive(false);
        for (Label* l : copies) l->Owner().SetActive(true);
        const Look eight = Measure(Frame());

        ASSERT_GT(eight.halo, 50) << "the copies make a halo";
        EXPECT_NEAR(one.halo, eight.halo, eight.halo * 0.12) << "as dark, as wide";
        EXPECT_NEAR(one.inked, eight.inked, eight.inked * 0.05 + 2) << "the ink as it was";
        EXPECT_LT(MeanDifference(one.pixels, eight.pixels), 3.0 / 255) << "and alike pixel by pixel";
        EXPECT_LE(quads, 4) << "one rectangle a glyph";
    }
}

}  // namespace
}  // namespace eng::test
