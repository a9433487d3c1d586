#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "OffscreenFixture.h"
#include "engine/backend/gles/SdfFont.h"
#include "engine/core/Log.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextLabel.h"
#include "engine/render/TextureLibrary.h"
#include "engine/render/TrailRenderer.h"

namespace eng::test {
namespace {

using GlesRendererTest = Offscreen;

MeshRenderer& AddMesh(World& world, MeshKind kind, Vec3 position, Vec2 size, Rgba color, int order = 0) {
    SceneObject& obj = world.CreateObject("mesh");
    obj.GetTransform().SetPosition(position);
    auto& r = obj.AddComponent<MeshRenderer>(kind, size);
    r.GetMaterial().SetColor(color);
    r.SetSortingOrder(order);
    return r;
}

TEST_F(GlesRendererTest, BallsShowTheirColourAtTheirPlaceAndTheBackgroundElsewhere) {
    struct Case {
        Vec3 position;
        Rgba color;
    } cases[] = {{{1, 2, 0}, {1, 0, 0}}, {{-3, -5, 0}, {0, 1, 0}}, {{2.5f, -7, 0}, {0, 0, 1}}};
    for (const Case& c : cases) AddMesh(*world, MeshKind::Circle, c.position, {2, 2}, c.color);
    Frame();
    for (const Case& c : cases) {
        Rgba centre = PixelAt(c.position);
        // Lit from the upper left: the centre keeps the hue, a little darker or lighter.
        float want[3] = {c.color.r, c.color.g, c.color.b}, got[3] = {centre.r, centre.g, centre.b};
        for (int k = 0; k < 3; ++k) {
            if (want[k] > 0)
                EXPECT_GT(got[k], 0.8f) << "channel " << k;
            else
                EXPECT_LT(got[k], 0.2f) << "channel " << k;
        }
        // The upper-left side is lighter than the lower-right side.
        Rgba lit = PixelAt(c.position + Vec3{-0.4f, 0.5f, 0}),
             shade = PixelAt(c.position + Vec3{0.6f, -0.6f, 0});
        EXPECT_GT(lit.r + lit.g + lit.b, shade.r + shade.g + shade.b);
        // Just outside the radius there is nothing but background.
        EXPECT_TRUE(Near(PixelAt(c.position + Vec3{1.15f, 0, 0}), kBackground));
        EXPECT_TRUE(Near(PixelAt(c.position + Vec3{0, -1.15f, 0}), kBackground));
    }
    EXPECT_TRUE(Near(PixelAt({-4.5f, 8, 0}), kBackground));
    EXPECT_TRUE(Near(PixelAt({4, 0, 0}), kBackground));
}

// Stamp slots fit the largest ball: a larger ball coming later makes them larger, and the balls
// drawn before, the large one, and the small ones among them show their colours and edges.
TEST_F(GlesRendererTest, ALargerBallLaterStillShowsEveryBallInItsColourAndSize) {
    struct Case {
        Vec3 position;
        float size;
        Rgba color;
    };
    const Case small[] = {{{-3, 5, 0}, 1.1f, {1, 0, 0}}, {{3, 5, 0}, 1.1f, {0, 1, 0}}};
    const Case large{{0, -3, 0}, 5, {0, 0, 1}};
    auto check = [&](const Case& c) {
        Rgba centre = PixelAt(c.position);
        float want[3] = {c.color.r, c.color.g, c.color.b}, got[3] = {centre.r, centre.g, centre.b};
        for (int k = 0; k < 3; ++k)
            if (want[k] > 0)
                EXPECT_GT(got[k], 0.8f) << "size " << c.size << " channel " << k;
            else
                EXPECT_LT(got[k], 0.2f) << "size " << c.size << " channel " << k;
        const float out = c.size * 0.5f + 0.1f, in = c.size * 0.5f - 0.15f;
        EXPECT_TRUE(Near(PixelAt(c.position + Vec3{out, 0, 0}), kBackground)) << "size " << c.size;
        EXPECT_FALSE(Near(PixelAt(c.position + Vec3{0, -in, 0}), kBackground)) << "size " << c.size;
    };
    for (const Case& c : small) AddMesh(*world, MeshKind::Circle, c.position, {c.size, c.size}, c.color);
    Frame();
    for (const Case& c : small) check(c);
    AddMesh(*world, MeshKind::Circle, large.position, {large.size, large.size}, large.color);
    for (int f = 0; f < 2; ++f) {
        Frame();
        for (const Case& c : small) check(c);
        check(large);
    }
}

// More colours than the renderer keeps lit balls of: every ball still shows its own.
TEST_F(GlesRendererTest, ManyBallColoursInOneFrameEachShowTheirOwn) {
    std::vector<std::pair<Vec3, Rgba>> balls;
    for (int i = 0; i < 96; ++i) {
        Vec3 at{-4.5f + float(i % 8) * 1.3f, -8.5f + float(i / 8) * 1.5f, 0};
        Rgba c = Rgba::FromHsv(float(i) / 96.0f, 0.8f, 0.9f);
        AddMesh(*world, MeshKind::Circle, at, {1.1f, 1.1f}, c);
        balls.push_back({at, c});
    }
    for (int f = 0; f < 2; ++f) {
        Frame();
        for (const auto& [at, c] : balls) {
            // The centre is lit a little but keeps the hue.
            float h, s, v, hc, sc, vc;
            PixelAt(at).ToHsv(h, s, v);
            c.ToHsv(hc, sc, vc);
            float dh = std::fabs(h - hc);
            EXPECT_LT(std::min(dh, 1 - dh), 0.04f) << "ball at " << at.x << ", " << at.y << " frame " << f;
        }
    }
}

// A ball with a mark and digits on it, right after it in the sorting, is drawn as one picture
// that looks like its parts drawn one after another, and changes when one of them does.
TEST_F(GlesRendererTest, ABallWithWhatLiesOnItLooksTheSameDrawnAsOnePicture) {
    if (!platform->Renderer().Font().Loaded()) GTEST_SKIP() << "no font file on this machine";
    const Vec3 at{0.3f, 0.2f, 0};
    MeshRenderer& ball = AddMesh(*world, MeshKind::Circle, at, {3, 3}, {0.9f, 0.3f, 0.2f, 1}, 1);
    MeshRenderer& ring = AddMesh(*world, MeshKind::Sprite, at, {3, 3}, {1, 1, 1, 0.8f}, 1);
    ring.GetMaterial().SetMainTexture(world->System<TextureLibrary>().Get(Textures::kRing));
    SceneObject& text = world->CreateObject("digits");
    text.GetTransform().SetPosition(at);
    auto& label = text.AddComponent<TextLabel>("8", 1.4f);
    label.SetColor({0.1f, 0.05f, 0.2f, 1});
    label.SetSortingOrder(1);
    const Vec3 c = camera->WorldToScreen(at);
    auto region = [&](const Image& img) {
        std::vector<Rgba> out;
        for (int y = int(c.y) - 34; y < int(c.y) + 34; ++y)
            for (int x = int(c.x) - 34; x < int(c.x) + 34; ++x) out.push_back(img.Pixel(x, y));
        return out;
    };
    auto compare = [](const std::vector<Rgba>& a, const std::vector<Rgba>& b, float& worst) {
        double sum = 0;
        worst = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            float d = std::max(
                {std::fabs(a[i].r - b[i].r), std::fabs(a[i].g - b[i].g), std::fabs(a[i].b - b[i].b)});
            worst = std::max(worst, d);
            sum += d;
        }
        return float(sum / double(a.size()));
    };
    // (The first frames put the digits' glyphs into the font's atlas.)
    Frame();
    Frame();
    const std::vector<Rgba> one = region(Frame());
    const int drawsOne = platform->Renderer().LastFrame().drawCalls;
    EXPECT_EQ(drawsOne, 1);
    // Sorted apart, the three are drawn apiece.
    ring.SetSortingOrder(2);
    label.SetSortingOrder(3);
    const std::vector<Rgba> apiece = region(Frame());
    EXPECT_GT(platform->Renderer().LastFrame().drawCalls, drawsOne);
    float worst = 0;
    EXPECT_LT(compare(one, apiece, worst), 2.0f / 255);
    EXPECT_LT(worst, 0.2f);
    // Together again, with other digits: the picture shows them.
    ring.SetSortingOrder(1);
    label.SetSortingOrder(1);
    label.SetText("2");
    const std::vector<Rgba> two = region(Frame());
    EXPECT_GT(compare(one, two, worst), 4.0f / 255);
    ball.GetMaterial().SetColor({0.2f, 0.3f, 0.9f, 1});
    const std::vector<Rgba> blue = region(Frame());
    EXPECT_GT(compare(two, blue, worst), 40.0f / 255);
    ring.SetSortingOrder(2);
    label.SetSortingOrder(3);
    EXPECT_LT(compare(blue, region(Frame()), worst), 2.0f / 255);
}

// The track is built once in world units; it follows the camera and its own moves.
TEST_F(GlesRendererTest, TrackStripFollowsTheCameraAndItsTransform) {
    SceneObject& o = world->CreateObject("track");
    auto& strip = o.AddComponent<MeshRenderer>(MeshKind::TrackStrip);
    std::vector<Vec3> points;
    for (int i = 0; i <= 20; ++i) points.push_back({-4 + 0.4f * float(i), 0, 0});
    strip.SetStripPoints(points);
    strip.SetStripWidth(1.0f);
    strip.GetMaterial().SetColor({0, 1, 0});
    struct Step {
        const char* change;
        Vec3 trackAt, cameraAt;
    } steps[] = {{"as built", {0, 0, 0}, {0, 0, -10}},
                 {"camera moved", {0, 0, 0}, {0, 3, -10}},
                 {"track moved", {0, -4, 0}, {0, 3, -10}},
                 {"both back", {0, 0, 0}, {0, 0, -10}}};
    for (const Step& step : steps) {
        o.GetTransform().SetPosition(step.trackAt);
        camera->GetTransform().SetPosition(step.cameraAt);
        Frame();
        const float y = step.trackAt.y;
        EXPECT_TRUE(Near(PixelAt({0, y, 0}), {0, 1, 0})) << step.change;
        EXPECT_TRUE(Near(PixelAt({-3, y + 0.3f, 0}), {0, 1, 0})) << step.change;
        EXPECT_TRUE(Near(PixelAt({0, y + 1.0f, 0}), kBackground)) << step.change;
        EXPECT_TRUE(Near(PixelAt({0, y - 1.0f, 0}), kBackground)) << step.change;
        EXPECT_TRUE(Near(PixelAt({4.6f, y, 0}), kBackground)) << step.change;
    }
}

TEST_F(GlesRendererTest, SaturationAndBrightnessChangeTheBall) {
    MeshRenderer& grey = AddMesh(*world, MeshKind::Circle, {-2, 0, 0}, {2, 2}, {1, 0.2f, 0.2f});
    grey.GetMaterial().SetFloat("_Saturation", 0.0f);
    MeshRenderer& dim = AddMesh(*world, MeshKind::Circle, {2, 0, 0}, {2, 2}, {1, 0.2f, 0.2f});
    dim.GetMaterial().SetFloat("_Brightness", 0.5f);
    MeshRenderer& plain = AddMesh(*world, MeshKind::Circle, {0, 4, 0}, {2, 2}, {1, 0.2f, 0.2f});
    Frame();
    Rgba g = PixelAt({-2, 0, 0}), d = PixelAt({2, 0, 0}), p = PixelAt({0, 4, 0});
    EXPECT_NEAR(g.r, g.g, 0.02f);
    EXPECT_NEAR(g.g, g.b, 0.02f);
    EXPECT_GT(g.r, 0.8f);
    EXPECT_NEAR(d.r, p.r * 0.5f, 0.05f);
    EXPECT_GT(d.r, d.g * 3);
    (void)plain;
}

TEST_F(GlesRendererTest, LaterOrdersDrawOverEarlierOnesAndAlphaBlends) {
    AddMesh(*world, MeshKind::Quad, {0, 0, 0}, {4, 4}, {1, 0, 0}, 0);
    AddMesh(*world, MeshKind::Quad, {1, 0, 0}, {4, 4}, {0, 0, 1}, 1);
    AddMesh(*world, MeshKind::Quad, {0, 5, 0}, {2, 2}, {1, 1, 1, 0.5f}, 2);
    Frame();
    EXPECT_TRUE(Near(PixelAt({-1.5f, 0, 0}), {1, 0, 0}));
    EXPECT_TRUE(Near(PixelAt({0.5f, 0, 0}), {0, 0, 1}));
    Rgba half = Rgba::Lerp(kBackground, Rgba::White(), 0.5f);
    EXPECT_TRUE(Near(PixelAt({0, 5, 0}), half, 4.0f / 255));
}

TEST_F(GlesRendererTest, LineIsDrawnWhilePresentAndGoneAfter) {
    SceneObject& obj = world->CreateObject("aim");
    auto& line = obj.AddComponent<LineRenderer>();
    line.SetPositionCount(3);
    line.SetPosition(0, {-4, -6, 0});
    line.SetPosition(1, {0, 0, 0});
    line.SetPosition(2, {4, -6, 0});
    line.SetWidth(0.5f);
    line.SetStartColor({1, 1, 0});
    line.SetEndColor({1, 1, 0});
    Frame();
    for (Vec3 p : {Vec3{-2, -3, 0}, Vec3{2, -3, 0}, Vec3{-3.5f, -5.25f, 0}})
        EXPECT_TRUE(Near(PixelAt(p), {1, 1, 0})) << p.x << ", " << p.y;
    EXPECT_TRUE(Near(PixelAt({0, -3, 0}), kBackground));
    obj.SetActive(false);
    Frame();
    EXPECT_TRUE(Near(PixelAt({-2, -3, 0}), kBackground));
    EXPECT_TRUE(Near(PixelAt({2, -3, 0}), kBackground));
}

// A texture made finer than the screen is read by the nearest texel: a two-texel picture
// stretched over a sprite shows its two colours and nothing between them; filtered, it blends.
TEST_F(GlesRendererTest, FineTexturesAreReadByTheNearestTexel) {
    Image two(2, 1);
    two.SetPixel(0, 0, {1, 0, 0, 1});
    two.SetPixel(1, 0, {0, 0, 1, 1});
    auto& textures = world->System<TextureLibrary>();
    for (bool fine : {true, false}) {
        MeshRenderer& sprite = AddMesh(*world, MeshKind::Sprite, {0, 0, 0}, {6, 2}, Rgba::White());
        sprite.GetMaterial().SetMainTexture(
            textures.Add(fine ? "fine" : "filtered", two, TextureWrap::Clamp, fine));
        const Image& img = Frame();
        const Vec3 c = camera->WorldToScreen({0, 0, 0});
        int between = 0;
        for (int x = int(c.x) - 50; x < int(c.x) + 50; ++x) {
            const Rgba p = img.Pixel(x, int(c.y));
            if (p.r > 0.1f && p.b > 0.1f) ++between;
        }
        if (fine)
            EXPECT_EQ(between, 0);
        else
            EXPECT_GT(between, 20);
        sprite.Owner().SetActive(false);
    }
}

// Drawn much smaller than it is, a texture reads its mipmaps: a checkerboard of single texels
// shows as its mean grey, not as a scatter of black and white.
TEST_F(GlesRendererTest, AShrunkTextureShowsItsMeanColour) {
    Image checker(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) checker.SetPixel(x, y, (x + y) % 2 ? Rgba::White() : Rgba::Black());
    MeshRenderer& sprite = AddMesh(*world, MeshKind::Sprite, {0, 0, 0}, {0.8f, 0.8f}, Rgba::White());
    sprite.GetMaterial().SetMainTexture(world->System<TextureLibrary>().Add("checker", checker));
    const Image& img = Frame();
    const Vec3 c = camera->WorldToScreen({0, 0, 0});
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx)
            EXPECT_TRUE(Near(img.Pixel(int(c.x) + dx, int(c.y) + dy), {0.5f, 0.5f, 0.5f}, 0.1f))
                << dx << ", " << dy;
}

// The same for a repeating picture whose sides are not powers of two: the GL gets it resampled
// to 64 x 64, and its mipmaps, made when it is first drawn shrunk, come from that resampling.
TEST_F(GlesRendererTest, AShrunkRepeatingTextureOfAnyWidthShowsItsMeanColour) {
    Image checker(48, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) checker.SetPixel(x, y, (x + y) % 2 ? Rgba{1, 0, 0, 1} : Rgba::Black());
    MeshRenderer& sprite = AddMesh(*world, MeshKind::Sprite, {0, 0, 0}, {0.8f, 0.8f}, Rgba::White());
    sprite.GetMaterial().SetMainTexture(
        world->System<TextureLibrary>().Add("checker48", checker, TextureWrap::Repeat));
    for (int frame = 0; frame < 2; ++frame) {
        const Image& img = Frame();
        const Vec3 c = camera->WorldToScreen({0, 0, 0});
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx)
                EXPECT_TRUE(Near(img.Pixel(int(c.x) + dx, int(c.y) + dy), {0.5f, 0, 0}, 0.1f))
                    << "frame " << frame << ": " << dx << ", " << dy;
    }
}

// A repaintable picture (a glyph atlas) is not kept on the CPU once the GL has it: it is
// painted for its upload and again for its mipmaps when first drawn shrunk, shows the same
// frame after frame without painting again, and shows a new revision's picture.
TEST_F(GlesRendererTest, ARepaintablePictureIsPaintedForItsUploadsOnly) {
    TextureLibrary& lib = world->System<TextureLibrary>();
    int painted = 0;
    Rgba ink{1, 1, 1, 1};
    auto paint = [&] {
        ++painted;
        Image checker(64, 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) checker.SetPixel(x, y, (x + y) % 2 ? ink : Rgba::Black());
        return checker;
    };
    const TextureId id = lib.AddRepaintable("atlas", 64, 64, paint);
    MeshRenderer& sprite = AddMesh(*world, MeshKind::Sprite, {0, 0, 0}, {0.8f, 0.8f}, Rgba::White());
    sprite.GetMaterial().SetMainTexture(id);
    auto middle = [&](Rgba want) {
        const Image& img = Frame();
        const Vec3 c = camera->WorldToScreen({0, 0, 0});
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx)
                EXPECT_TRUE(Near(img.Pixel(int(c.x) + dx, int(c.y) + dy), want, 0.1f)) << dx << ", " << dy;
    };
    middle({0.5f, 0.5f, 0.5f});
    EXPECT_TRUE(lib.Peek(id)->image.pixels.empty());
    const int afterFirst = painted;
    EXPECT_GE(afterFirst, 1);
    middle({0.5f, 0.5f, 0.5f});
    EXPECT_EQ(painted, afterFirst);
    ink = {1, 0, 0, 1};
    EXPECT_EQ(lib.AddRepaintable("atlas", 64, 64, paint), id);
    middle({0.5f, 0, 0});
    EXPECT_TRUE(lib.Peek(id)->image.pixels.empty());
}

// Pictures painted on use: the GL's copy stands for one that can have no mipmaps (its sides
// not powers of two), which then shows the same without its pixels; one that may yet need
// its mipmaps, costly to paint again, keeps them.
TEST_F(GlesRendererTest, APicturePaintedOnUseLetsItsPixelsGoUnlessItMayNeedMipmaps) {
    struct Case {
        const char* name;
        int side;
        bool kept;
    } cases[] = {{"npot", 60, false}, {"pot", 64, true}};
    TextureLibrary& lib = world->System<TextureLibrary>();
    for (const Case& c : cases) {
        const TextureId id = lib.AddPaintedOnUse(c.name, [side = c.side] {
            // Not one colour along its rows: a picture drawn as bands keeps its pixels.
            Image image(side, side, {0, 1, 0, 1});
            for (int y = 0; y < side; ++y) image.SetPixel(0, y, {1, 0, 0, 1});
            return image;
        });
        MeshRenderer& sprite = AddMesh(*world, MeshKind::Sprite, {0, 0, 0}, {6, 6}, Rgba::White());
        sprite.GetMaterial().SetMainTexture(id);
        for (int frame = 0; frame < 2; ++frame) {
            Frame();
            EXPECT_TRUE(Near(PixelAt({0, 0, 0}), {0, 1, 0})) << c.name << " frame " << frame;
            EXPECT_EQ(lib.Peek(id)->image.Valid(), c.kept) << c.name << " frame " << frame;
        }
        world->Destroy(sprite.Owner());
    }
}

// The renderer's font atlas starts small and grows as characters come: every glyph baked
// before keeps its texels, and its uvs still point at them.
TEST(SdfFontTest, TheAtlasGrowsKeepingEveryGlyphItHolds) {
    const std::filesystem::path file = SdfFont::DefaultFontFile();
    if (file.empty()) GTEST_SKIP() << "no font file";
    SdfFont font;
    ASSERT_TRUE(font.Load(file));
    EXPECT_EQ(font.AtlasHeight(), SdfFont::kStartAtlasHeight);
    struct Baked {
        uint32_t codepoint;
        SdfFont::Glyph glyph;
        int height;
        std::vector<uint8_t> texels;
    };
    auto texels = [&](const SdfFont::Glyph& g) {
        std::vector<uint8_t> out;
        const int x0 = int(std::lround(g.uv0.x * SdfFont::AtlasWidth())),
                  y0 = int(std::lround(g.uv0.y * float(font.AtlasHeight())));
        for (int y = 0; y < int(g.height); ++y)
            for (int x = 0; x < int(g.width); ++x)
                out.push_back(font.AtlasAlpha()[size_t(y0 + y) * SdfFont::AtlasWidth() + size_t(x0 + x)]);
        return out;
    };
    std::vector<Baked> baked;
    // Printable ASCII, then Latin-1 and Greek, until the atlas has grown.
    std::vector<uint32_t> codepoints;
    for (uint32_t c = 33; c < 127; ++c) codepoints.push_back(c);
    for (uint32_t c = 0xC0; c < 0x180; ++c) codepoints.push_back(c);
    for (uint32_t c : codepoints) {
        const SdfFont::Glyph* g = font.Find(c);
        if (!g || !g->hasBox) continue;
        baked.push_back({c, *g, font.AtlasHeight(), texels(*g)});
        if (font.AtlasHeight() > SdfFont::kStartAtlasHeight && baked.size() > 100) break;
    }
    ASSERT_GT(font.AtlasHeight(), SdfFont::kStartAtlasHeight);
    EXPECT_EQ(font.AtlasAlpha().size(), size_t(SdfFont::AtlasWidth()) * size_t(font.AtlasHeight()));
    for (const Baked& b : baked) {
        const SdfFont::Glyph* g = font.Find(b.codepoint);
        ASSERT_NE(g, nullptr);
        EXPECT_FLOAT_EQ(g->uv0.y * float(font.AtlasHeight()), b.glyph.uv0.y * float(b.height)) << b.codepoint;
        EXPECT_FLOAT_EQ(g->uv1.y * float(font.AtlasHeight()), b.glyph.uv1.y * float(b.height)) << b.codepoint;
        EXPECT_EQ(texels(*g), b.texels) << b.codepoint;
    }
}

// A large picture with a plain middle is drawn as a flat middle and a textured border: it
// shows the same, border and middle in their colours, tinted, with the middle's edge unseen.
TEST_F(GlesRendererTest, APanelWithAPlainMiddleShowsItsBorderAndMiddle) {
    Image panel(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool border = x < 4 || y < 4 || x >= 28 || y >= 28;
            panel.SetPixel(x, y, border ? Rgba{1, 0, 0, 1} : Rgba{1, 1, 1, 1});
        }
    MeshRenderer& sprite = AddMesh(*world, MeshKind::Sprite, {0, 0, 0}, {8, 8}, {0.5f, 1, 1, 1});
    sprite.GetMaterial().SetMainTexture(world->System<TextureLibrary>().Add("panel", panel));
    const Image& img = Frame();
    EXPECT_GT(platform->Renderer().LastFrame().quads, 1);
    const Vec3 c = camera->WorldToScreen({0, 0, 0});
    // 160 pixels across, 20 of border on each side.
    for (int d = -54; d <= 54; d += 2) {
        EXPECT_TRUE(Near(img.Pixel(int(c.x) + d, int(c.y)), {0.5f, 1, 1})) << d;
        EXPECT_TRUE(Near(img.Pixel(int(c.x), int(c.y) + d), {0.5f, 1, 1})) << d;
    }
    for (int d : {-75, -65, 65, 75}) {
        EXPECT_TRUE(Near(img.Pixel(int(c.x) + d, int(c.y)), {0.5f, 0, 0})) << d;
        EXPECT_TRUE(Near(img.Pixel(int(c.x), int(c.y) + d), {0.5f, 0, 0})) << d;
    }
}

TEST_F(GlesRendererTest, LineColourRunsFromStartToEndAndItsTextureTiles) {
    SceneObject& obj = world->CreateObject("gradient");
    auto& line = obj.AddComponent<LineRenderer>();
    line.SetPositionCount(2);
    line.SetPosition(0, {-4, 0, 0});
    line.SetPosition(1, {4, 0, 0});
    line.SetWidth(1.0f);
    line.SetStartColor({1, 0, 0});
    line.SetEndColor({0, 0, 1});
    // A dotted line: two texels per repeat, opaque then clear, one repeat per world unit.
    SceneObject& dotted = world->CreateObject("dotted");
    auto& dots = dotted.AddComponent<LineRenderer>();
    dots.SetPositionCount(2);
    dots.SetPosition(0, {-4, 4, 0});
    dots.SetPosition(1, {4, 4, 0});
    dots.SetWidth(1.0f);
    Image stripes(4, 1, Rgba::White());
    stripes.SetPixel(2, 0, Rgba::Clear());
    stripes.SetPixel(3, 0, Rgba::Clear());
    auto& lib = world->System<TextureLibrary>();
    dots.GetMaterial().SetMainTexture(lib.Add("stripes", stripes, TextureWrap::Repeat));
    Frame();
    Rgba start = PixelAt({-3.8f, 0, 0}), end = PixelAt({3.8f, 0, 0}), mid = PixelAt({0, 0, 0});
    EXPECT_GT(start.r, 0.9f);
    EXPECT_LT(start.b, 0.1f);
    EXPECT_GT(end.b, 0.9f);
    EXPECT_NEAR(mid.r, 0.5f, 0.05f);
    EXPECT_NEAR(mid.b, 0.5f, 0.05f);
    // The first quarter of each unit is white, the third quarter background.
    for (float x : {-3.0f, 0.0f, 2.0f}) {
        EXPECT_TRUE(Near(PixelAt({x + 0.2f, 4, 0}), Rgba::White(), 0.05f)) << x;
        EXPECT_TRUE(Near(PixelAt({x + 0.7f, 4, 0}), kBackground, 0.05f)) << x;
    }
    // Scrolling the offset by half a repeat swaps them.
    dots.GetMaterial().SetTextureOffset({0.5f, 0});
    Frame();
    EXPECT_TRUE(Near(PixelAt({0.2f, 4, 0}), kBackground, 0.05f));
    EXPECT_TRUE(Near(PixelAt({0.7f, 4, 0}), Rgba::White(), 0.05f));
}

TEST_F(GlesRendererTest, SpriteTextureFollowsOffsetAndTiling) {
    Image halves(8, 1, {1, 0, 0});
    for (int x = 4; x < 8; ++x) halves.SetPixel(x, 0, {0, 0, 1});
    TextureId tex = world->System<TextureLibrary>().Add("halves", halves);
    MeshRenderer& sprite = AddMesh(*world, MeshKind::Sprite, {0, 0, 0}, {6, 6}, Rgba::White());
    sprite.GetMaterial().SetMainTexture(tex);
    Frame();
    EXPECT_TRUE(Near(PixelAt({-1.5f, 0, 0}), {1, 0, 0}));
    EXPECT_TRUE(Near(PixelAt({1.5f, 0, 0}), {0, 0, 1}));
    // Half a texture stretched over the sprite, then the other half.
    sprite.GetMaterial().SetTextureTiling({0.5f, 1});
    Frame();
    EXPECT_TRUE(Near(PixelAt({1.5f, 0, 0}), {1, 0, 0}));
    sprite.GetMaterial().SetTextureOffset({0.5f, 0});
    Frame();
    EXPECT_TRUE(Near(PixelAt({-1.5f, 0, 0}), {0, 0, 1}));
    // A colour tints the texture.
    sprite.GetMaterial().SetColor({0.5f, 0.5f, 0.5f});
    Frame();
    EXPECT_TRUE(Near(PixelAt({-1.5f, 0, 0}), {0, 0, 0.5f}));
}

// Opaque white items of a texture are drawn by a program that reads only the texel; any other
// colour must still tint its item, also when both kinds follow each other in one frame.
TEST_F(GlesRendererTest, TexturedItemsKeepTheirOwnTintBesideWhiteOnes) {
    const Rgba leftTexel{1, 0.5f, 0, 1}, rightTexel{0, 0.5f, 1, 1};
    Image halves(8, 1, leftTexel);
    for (int x = 4; x < 8; ++x) halves.SetPixel(x, 0, rightTexel);
    const TextureId tex = world->System<TextureLibrary>().Add("tinted halves", halves);
    const Rgba kColors[] = {Rgba::White(), {0.5f, 1, 1, 1}, {1, 1, 1, 0.5f}, Rgba::White(), {0, 1, 0.4f, 1}};
    const float kStep = 2.4f, kFirst = -4.8f;
    float x = kFirst;
    for (const Rgba& c : kColors) {
        AddMesh(*world, MeshKind::Sprite, {x, 0, 0}, {2, 2}, c).GetMaterial().SetMainTexture(tex);
        x += kStep;
    }
    Frame();
    // Texel × colour, blended over the background by the colour's alpha.
    auto over = [](const Rgba& texel, const Rgba& c) {
        const Rgba& bg = kBackground;
        return Rgba{texel.r * c.r * c.a + bg.r * (1 - c.a), texel.g * c.g * c.a + bg.g * (1 - c.a),
                    texel.b * c.b * c.a + bg.b * (1 - c.a), 1};
    };
    x = kFirst;
    for (const Rgba& c : kColors) {
        EXPECT_TRUE(Near(PixelAt({x - 0.5f, 0, 0}), over(leftTexel, c), 0.02f)) << "sprite at " << x;
        EXPECT_TRUE(Near(PixelAt({x + 0.5f, 0, 0}), over(rightTexel, c), 0.02f)) << "sprite at " << x;
        x += kStep;
    }
}

// Textures of one colour, or changing only from bottom to top, are drawn without reading
// them; the picture must not change for it.
TEST_F(GlesRendererTest, PlainAndUpwardRampTexturesShowAsTheirTexels) {
    // A ramp with a bend: dark to mid over the lower half, then sharply to white.
    Image ramp(4, 64);
    for (int y = 0; y < 64; ++y) {
        float v = y < 32 ? 0.4f * float(y) / 31 : 0.4f + 0.6f * float(y - 32) / 31;
        for (int x = 0; x < 4; ++x) ramp.SetPixel(x, y, {v, v * 0.5f, 1 - v});
    }
    auto& textures = world->System<TextureLibrary>();
    MeshRenderer& tall = AddMesh(*world, MeshKind::Sprite, {-2.5f, 0, 0}, {4, 16}, Rgba::White());
    tall.GetMaterial().SetMainTexture(textures.Add("ramp", ramp));
    MeshRenderer& plain = AddMesh(*world, MeshKind::Sprite, {2.5f, 0, 0}, {4, 4}, {0.5f, 1, 1});
    plain.GetMaterial().SetMainTexture(textures.Add("plain", Image(4, 4, {0.8f, 0.6f, 0.4f})));
    Frame();
    for (float t : {0.1f, 0.3f, 0.5f, 0.7f, 0.9f}) {
        // The texel row under this height, filtered as a GL would.
        float f = std::clamp(t * 64 - 0.5f, 0.0f, 63.0f);
        int r0 = int(f), r1 = std::min(r0 + 1, 63);
        Rgba a = ramp.Pixel(0, r0), b = ramp.Pixel(0, r1);
        float k = f - float(r0);
        Rgba want{a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k, 1};
        EXPECT_TRUE(Near(PixelAt({-2.5f, -8 + 16 * t, 0}), want, 0.012f)) << "at " << t;
    }
    EXPECT_TRUE(Near(PixelAt({2.5f, 0, 0}), {0.4f, 0.6f, 0.4f}));
}

TEST_F(GlesRendererTest, ScreenSpaceQuadIsPlacedInPixels) {
    struct Overlay final : DrawSource {
        void CollectDraws(DrawList& out) override {
            DrawItem item;
            item.kind = DrawKind::Quad;
            item.space = DrawSpace::Screen;
            item.position = {50, 300, 0};
            item.size = {40, 20};
            item.color = {0, 1, 0};
            out.Add(item);
        }
    } overlay;
    // A world quad at the same place draws under it: screen items come after world items.
    Vec3 under = camera->ScreenToWorld({50, 300, 10});
    AddMesh(*world, MeshKind::Quad, under, {4, 4}, {1, 0, 0}, 100);
    world->System<DrawList>().AddSource(&overlay);
    const Image& img = Frame();
    world->System<DrawList>().RemoveSource(&overlay);
    EXPECT_TRUE(Near(img.Pixel(50, 300), {0, 1, 0}));
    EXPECT_TRUE(Near(img.Pixel(32, 292), {0, 1, 0}));
    EXPECT_TRUE(Near(img.Pixel(50, 315), {1, 0, 0}));
    EXPECT_TRUE(Near(img.Pixel(150, 300), kBackground));
}

TEST_F(GlesRendererTest, TextLabelDrawsItsGlyphsAndChangesWithItsText) {
    if (!platform->Renderer().Font().Loaded()) GTEST_SKIP() << "no font file on this machine";
    SceneObject& obj = world->CreateObject("label");
    auto& label = obj.AddComponent<TextLabel>("1", 3.0f);
    label.SetColor(Rgba::White());
    auto inkIn = [&](const Image& img, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (img.Pixel(x, y).g > 0.9f) ++n;
        return n;
    };
    Vec3 c = camera->WorldToScreen({0, 0, 0});
    int cx = int(c.x), cy = int(c.y);
    Image one = Frame();
    int inkOne = inkIn(one, cx - 40, cy - 40, cx + 40, cy + 40);
    EXPECT_GT(inkOne, 40);
    EXPECT_EQ(inkIn(one, 0, 0, one.width, cy - 40), 0);
    label.SetText("888");
    const Image& eights = Frame();
    EXPECT_GT(inkIn(eights, cx - 60, cy - 40, cx + 60, cy + 40), inkOne * 3);
    // Left aligned, the text starts at its position.
    label.SetAlignment(TextAlign::Left);
    const Image& left = Frame();
    EXPECT_EQ(inkIn(left, 0, cy - 40, cx - 2, cy + 40), 0);
    EXPECT_GT(inkIn(left, cx, cy - 40, cx + 100, cy + 40), 0);
}

// The outline is drawn in the glyphs' own pass: a band of its colour around the ink that
// leaves the ink as it was, and fades with the text.
TEST_F(GlesRendererTest, OutlinedTextShowsABandAroundTheInkInTheSamePass) {
    if (!platform->Renderer().Font().Loaded()) GTEST_SKIP() << "no font file on this machine";
    SceneObject& obj = world->CreateObject("label");
    auto& label = obj.AddComponent<TextLabel>("8", 3.0f);
    label.SetColor(Rgba::White());
    auto count = [](const Image& img, auto&& test) {
        int n = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) n += test(img.Pixel(x, y)) ? 1 : 0;
        return n;
    };
    auto ink = [](const Rgba& p) { return p.r > 0.9f && p.g > 0.9f && p.b > 0.9f; };
    auto red = [](const Rgba& p) { return p.r > 0.6f && p.g < 0.25f && p.b < 0.25f; };
    const Image plain = Frame();
    const int plainInk = count(plain, ink);
    ASSERT_GT(plainInk, 40);
    EXPECT_EQ(count(plain, red), 0);
    const int calls = platform->Renderer().LastFrame().drawCalls;

    label.SetOutline({1, 0, 0, 1}, 0.08f);
    const Image outlined = Frame();
    const int band = count(outlined, red);
    EXPECT_GT(band, plainInk / 4) << "a band of the outline's colour";
    EXPECT_NEAR(count(outlined, ink), plainInk, plainInk / 10) << "the ink stays as it was";
    EXPECT_EQ(platform->Renderer().LastFrame().drawCalls, calls);
    label.SetOutline({1, 0, 0, 1}, 0.16f);
    EXPECT_GT(count(Frame(), red), band * 3 / 2) << "a wider outline";

    label.SetColor({1, 1, 1, 0.3f});
    EXPECT_EQ(count(Frame(), red), 0) << "the outline fades with the text";
    label.SetOutline({1, 0, 0, 1}, 0);
    label.SetColor(Rgba::White());
    EXPECT_EQ(count(Frame(), red), 0);
}

TEST_F(GlesRendererTest, ParticlesAndTrailsAreDrawn) {
    SceneObject& fx = world->CreateObject("fx");
    fx.GetTransform().SetPosition({-2, 3, 0});
    ParticleSettings s;
    s.startSpeed = FloatRange(0);
    s.startSize = FloatRange(1.5f);
    s.startLifetime = FloatRange(5);
    s.maxParticles = 10;
    auto& ps = fx.AddComponent<ParticleSystem>(s);
    ps.GetMaterial().SetColor({0, 1, 1});
    ps.Emit(3);

    SceneObject& shot = world->CreateObject("shot");
    shot.GetTransform().SetPosition({2, -6, 0});
    auto& trail = shot.AddComponent<TrailRenderer>();
    trail.SetTime(10);
    trail.SetWidth(0.6f);
    trail.SetEndWidth(0.6f);
    trail.GetMaterial().SetColor({1, 0, 1});
    Frame();
    for (int i = 1; i <= 8; ++i) {
        shot.GetTransform().SetPosition({2, -6.0f + float(i), 0});
        Frame();
    }
    // A soft spot: strong at its centre, fading out before its edge.
    Rgba spot = PixelAt({-2, 3, 0});
    EXPECT_GT(spot.g, 0.6f);
    EXPECT_LT(spot.r, 0.2f);
    EXPECT_TRUE(Near(PixelAt({-2, 3.8f, 0}), kBackground));
    // The trail runs from the shot back along its path, fading towards the tail.
    Rgba head = PixelAt({2, 1.5f, 0}), tail = PixelAt({2, -5.5f, 0});
    EXPECT_GT(head.r, 0.8f);
    EXPECT_GT(head.b, 0.8f);
    EXPECT_LT(tail.r, head.r);
    EXPECT_TRUE(Near(PixelAt({3, -2, 0}), kBackground));
}

// The most any channel of two pictures of the same size differs, in levels.
int MostDifferent(const Image& a, const Image& b) {
    if (a.width != b.width || a.height != b.height) return 256;
    int most = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        most = std::max(most, std::abs(int(a.pixels[i]) - int(b.pixels[i])));
    return most;
}

// A backdrop and a track marked still, a ball over them: what the renderer keeps of the first
// two must follow every change to what they look like, or to the camera they are seen through,
// copied to the screen by the GL or drawn as a quad (a GL without the copy).
class StillLayerTest : public Offscreen, public ::testing::WithParamInterface<bool> {
    void TearDown() override {
        platform->Renderer().SetStillCopy(true);
        Offscreen::TearDown();
    }
};

TEST_P(StillLayerTest, TheLayerShowsWhatItsItemsLookLikeNow) {
    GlesRenderer& renderer = platform->Renderer();
    renderer.SetStillCopy(GetParam());
    TextureLibrary& textures = world->System<TextureLibrary>();
    const TextureId paper = textures.Add("still paper", Image(4, 4, {0.9f, 0.8f, 0.2f, 1}));
    MeshRenderer& backdrop = AddMesh(*world, MeshKind::Quad, {0, 0, 5}, {8, 14}, {0.6f, 0.2f, 0.2f}, -1000);
    backdrop.SetStill(true);
    SceneObject& trackObj = world->CreateObject("track");
    auto& track = trackObj.AddComponent<MeshRenderer>(MeshKind::TrackStrip);
    std::vector<Vec3> points;
    for (int i = 0; i <= 10; ++i) points.push_back({-4 + 0.8f * float(i), 2, 0});
    track.SetStripPoints(points);
    track.SetStripWidth(1.5f);
    track.GetMaterial().SetMainTexture(paper);
    track.SetSortingOrder(-10);
    track.SetStill(true);
    AddMesh(*world, MeshKind::Circle, {1, -3, 0}, {2, 2}, {0.2f, 0.9f, 0.3f});

    struct Change {
        const char* what;
        std::function<void()> apply;
    } changes[] = {
        {"the backdrop's colour",
         [&] {
             backdrop.GetMaterial().SetColor({0.2f, 0.3f, 0.8f});
         }},
        {"the backdrop moved",
         [&] {
             backdrop.GetTransform().SetPosition({2, 1, 5});
         }},
        {"the camera moved",
         [&] {
             camera->GetTransform().SetPosition({-1, 2, -10});
         }},
        {"the track's points",
         [&] {
             for (Vec3& p : points) p.y = -6;
             track.SetStripPoints(points);
         }},
        {"the track's texture",
         [&] {
             textures.Add("still paper", Image(4, 4, {0.1f, 0.9f, 0.9f, 1}));
         }},
        {"the background colour",
         [&] {
             camera->SetBackgroundColor({0.9f, 0.9f, 0.9f, 1});
         }},
    };
    auto live = [&] {
        renderer.SetStillLayer(false);
        Image picture = Frame();
        renderer.SetStillLayer(true);
        return picture;
    };
    for (const Change& change : changes) {
        for (int f = 0; f < 3; ++f) Frame();
        ASSERT_EQ(renderer.LastFrame().stillItems, 2) << "before " << change.what;
        const Image before = Frame();
        change.apply();
        // The frame of the change, the one that draws the layer anew and one drawn from it,
        // against the same picture drawn without the layer.
        std::vector<Image> got;
        for (int f = 0; f < 3; ++f) got.push_back(Frame());
        EXPECT_EQ(renderer.LastFrame().stillItems, 2) << change.what;
        EXPECT_FALSE(renderer.LastFrame().stillRebuilt) << change.what;
        const Image want = live();
        EXPECT_GT(MostDifferent(before, want), 40) << change.what << " shows";
        for (int f = 0; f < 3; ++f)
            EXPECT_LE(MostDifferent(got[size_t(f)], want), 1) << change.what << ", frame " << f;
    }
}

// A view with bars beside it (a window of another shape): the layer lands in the view.
TEST_P(StillLayerTest, TheLayerLandsInAViewWithBarsBesideIt) {
    GlesRenderer& renderer = platform->Renderer();
    renderer.SetStillCopy(GetParam());
    renderer.SetViewport(24, 40, 160, 300);
    AddMesh(*world, MeshKind::Quad, {-1, 2, 5}, {4, 6}, {0.6f, 0.2f, 0.2f}, -1000).SetStill(true);
    AddMesh(*world, MeshKind::Circle, {1, -3, 0}, {2, 2}, {0.2f, 0.9f, 0.3f});
    Image got;
    for (int f = 0; f < 3; ++f) got = Frame();
    const int stillItems = renderer.LastFrame().stillItems;
    renderer.SetStillLayer(false);
    const Image want = Frame();
    renderer.SetStillLayer(true);
    renderer.SetViewport(0, 0, kWidth, kHeight);
    EXPECT_EQ(stillItems, 1);
    EXPECT_LE(MostDifferent(got, want), 1);
}

INSTANTIATE_TEST_SUITE_P(CopiedOrDrawn, StillLayerTest, ::testing::Bool());

// A camera that moves every frame (a shake) is drawn live, not into the layer every frame.
TEST_F(GlesRendererTest, WhileTheCameraShakesTheStillItemsAreDrawnLive) {
    GlesRenderer& renderer = platform->Renderer();
    AddMesh(*world, MeshKind::Quad, {0, 0, 5}, {8, 14}, {0.6f, 0.2f, 0.2f}, -1000).SetStill(true);
    for (int f = 0; f < 3; ++f) Frame();
    EXPECT_EQ(renderer.LastFrame().stillItems, 1);
    for (int f = 0; f < 4; ++f) {
        camera->GetTransform().SetPosition({0.1f * float(f % 2 ? 1 : -1), 0, -10});
        Frame();
        EXPECT_EQ(renderer.LastFrame().stillItems, 0) << f;
        EXPECT_FALSE(renderer.LastFrame().stillRebuilt) << f;
        EXPECT_TRUE(Near(PixelAt({3.8f, 0, 0}), {0.6f, 0.2f, 0.2f})) << f;
    }
    Frame();
    EXPECT_TRUE(renderer.LastFrame().stillRebuilt);
}

// A layer the GL cannot make (here: wider than its largest texture) is said once in the log,
// and the items are drawn every frame as they would be without the layer.
TEST_F(GlesRendererTest, AStillLayerTheGlCannotMakeLeavesItsItemsDrawnLive) {
    GlesRenderer& renderer = platform->Renderer();
    AddMesh(*world, MeshKind::Quad, {0, 0, 5}, {8, 14}, {0.6f, 0.2f, 0.2f}, -1000).SetStill(true);
    AddMesh(*world, MeshKind::Circle, {-2, -3, 0}, {2, 2}, {0.2f, 0.9f, 0.3f});
    GLint most = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &most);
    renderer.SetViewport(0, 0, int(most) + 1, kHeight);
    LogCapture log;
    Image got;
    for (int f = 0; f < 4; ++f) {
        got = Frame();
        EXPECT_EQ(renderer.LastFrame().stillItems, 0) << f;
    }
    EXPECT_EQ(log.Count(LogLevel::Warning, "no framebuffer for the still layer"), 1);
    renderer.SetStillLayer(false);
    const Image want = Frame();
    renderer.SetStillLayer(true);
    renderer.SetViewport(0, 0, kWidth, kHeight);
    EXPECT_LE(MostDifferent(got, want), 1);
    // At a size it can make, the layer is back.
    for (int f = 0; f < 3; ++f) Frame();
    EXPECT_EQ(renderer.LastFrame().stillItems, 1);
}

TEST_F(GlesRendererTest, ScreenshotIsWrittenAsAReadablePngTheRightWayUp) {
    AddMesh(*world, MeshKind::Quad, {3, 7, 0}, {2, 2}, {1, 0, 0});
    auto file = std::filesystem::path(::testing::TempDir()) / "bt_gl_screenshot" / "frame.png";
    std::filesystem::remove(file);
    platform->RequestScreenshot(file);
    const Image& frame = Frame();
    ASSERT_TRUE(platform->ScreenshotWritten());
    Image png;
    std::string error;
    ASSERT_TRUE(TextureLibrary::ReadImageFile(file, png, error)) << error;
    ASSERT_EQ(png.width, kWidth);
    ASSERT_EQ(png.height, kHeight);
    Vec3 s = camera->WorldToScreen({3, 7, 0});
    EXPECT_TRUE(Near(png.Pixel(int(s.x), int(s.y)), {1, 0, 0}));
    EXPECT_TRUE(Near(png.Pixel(int(s.x), kHeight - 1 - int(s.y)), kBackground));
    EXPECT_EQ(png.pixels, frame.pixels);
    // One request, one file: the next frame writes nothing.
    std::filesystem::remove(file);
    Frame();
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(GlesRendererTest, ScreenshotToAnUnwritablePlaceIsReported) {
    LogCapture cap;
    platform->RequestScreenshot("/proc/no/such/dir/frame.png");
    Frame();
    EXPECT_FALSE(platform->ScreenshotWritten());
    EXPECT_EQ(cap.Count(LogLevel::Error, "Screenshot: cannot write"), 1);
}

}  // namespace
}  // namespace eng::test
