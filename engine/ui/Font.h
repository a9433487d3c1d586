// TrueType text: a font file rasterised with stb_truetype into glyph atlases, one atlas per
// size bucket, and the layout of a string into glyph quads that any renderer can draw as
// textured rectangles (the interface's labels, and world text).
//
// Sizes are em sizes in the caller's units (reference pixels for the interface, world units
// for world text). `rasterScale` says how many screen pixels one unit covers; it picks the
// atlas bucket, so text stays sharp on large screens without an atlas per exact size.
// Glyphs are rasterised on first use; an atlas grows when it fills (its generation rises and
// earlier uvs are stale), and its revision rises with every change so a GPU copy knows when
// to upload again. Outlined text takes its glyphs from atlases that also hold each glyph's
// distance field, so a renderer draws the glyph and its outline in one pass.
//
// A font file that is missing or damaged is logged once; the font then lays text out with a
// fixed fallback metric and produces no quads, so nothing that measures text breaks.
// Not thread-safe; everything runs on the game thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/math/Vec2.h"
#include "engine/render/DrawList.h"
#include "engine/render/Texture.h"

namespace eng {

enum class FontStyle : uint8_t { Regular, Bold };

// One glyph to draw: a rectangle in text units (y up, relative to the layout's origin, which
// is the top of the first line) and its part of the atlas (uvMin at `min`).
struct GlyphQuad {
    Vec2 min;
    Vec2 max;
    Vec2 uvMin;
    Vec2 uvMax;
};

struct TextLayoutOptions {
    float maxWidth = 0;                 // > 0: lines wrap at spaces to stay within it
    TextAlign align = TextAlign::Left;  // each line within [0, alignWidth], or about x = 0 when 0
    float alignWidth = 0;
    float lineSpacing = 1;  // multiplies the line height
    float rasterScale = 1;  // screen pixels per unit
    // > 0: the glyphs come from the atlas with distance fields, each quad grown to hold an
    // outline this wide (text units) around the ink.
    float outline = 0;
};

class FontAtlas;

struct TextBlock {
    Vec2 size;  // widest line, and lines × line height
    int lines = 0;
    FontAtlas* atlas = nullptr;  // what the quads' uvs refer to; null when nothing was drawn
    uint32_t generation = 0;     // the atlas generation the uvs belong to
};

// The glyphs of one font at one pixel size. Coverage is kept as alpha over white. An atlas
// made with distance fields keeps, around each glyph, kDistanceReach pixels more, and its
// image holds the coverage in the colour and the signed distance to the glyph's edge in
// alpha: kOnEdge on the edge, kOnEdge / kDistanceReach more per pixel inward.
class FontAtlas {
public:
    static constexpr int kStartSize = 128;
    static constexpr int kMaxSize = 4096;
    static constexpr int kDistanceReach = kGlyphFieldReach;
    static constexpr int kOnEdge = kGlyphFieldEdge;

    FontAtlas(std::string name, int pixelSize, bool distance = false);

    const std::string& Name() const { return _name; }
    int PixelSize() const { return _pixelSize; }
    bool HasDistance() const { return _distance; }
    int Width() const { return _width; }
    int Height() const { return _height; }
    // Rises with every glyph added.
    uint32_t Revision() const { return _revision; }
    // Rises when the atlas grows, which moves every uv.
    uint32_t Generation() const { return _generation; }
    int GlyphCount() const { return int(_glyphs.size()); }
    // The atlas as a texture image (white, alpha = coverage; with distance fields, colour =
    // coverage, alpha = distance; bottom row first), made afresh: the texture library keeps
    // the one copy.
    Image GetImage() const;
    uint8_t Coverage(int x, int yFromTop) const {
        return _coverage[size_t(yFromTop) * size_t(_width) + size_t(x)];
    }
    uint8_t Distance(int x, int yFromTop) const {
        return _distance ? _field[size_t(yFromTop) * size_t(_width) + size_t(x)] : 0;
    }

private:
    friend class Font;
    struct Glyph {
        int x = 0, y = 0, w = 0, h = 0;  // atlas pixels, y from the top
        int boxX = 0, boxY = 0;          // bitmap box offset from the pen, y down, in pixels
        bool placed = false;
    };
    // Room for a w × h bitmap; false when the atlas cannot grow further.
    bool Reserve(int w, int h, int& x, int& y);
    void Grow();

    std::string _name;
    int _pixelSize;
    bool _distance;
    int _width = kStartSize;
    int _height = kStartSize;
    std::vector<uint8_t> _coverage;
    std::vector<uint8_t> _field;             // distances, with distance fields only
    std::unordered_map<int, Glyph> _glyphs;  // by glyph index
    int _cursorX = 1, _cursorY = 1, _shelfHeight = 0;
    uint32_t _revision = 1;
    uint32_t _generation = 1;
    bool _warnedFull = false;
};

class Font {
public:
    static constexpr const char* kRegularPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* kBoldPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    // The atlas pixel sizes; text larger than the last is scaled up from it.
    static constexpr int kBuckets[] = {10, 12, 14, 16, 20, 24,  28,  32,  40,
                                       48, 56, 64, 80, 96, 112, 128, 160, 192};

    // The game's font in a style, loaded on first use and kept for the program's run.
    static Font& Get(FontStyle style);

    explicit Font(const std::filesystem::path& file);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    bool Loaded() const { return _impl != nullptr; }
    const std::string& Name() const { return _name; }

    // Metrics at an em size: ascent above the baseline, descent below it (negative), and the
    // distance between baselines.
    float Ascent(float size) const;
    float Descent(float size) const;
    float LineHeight(float size) const;
    // Width of a line of text (no wrapping), kerning included.
    float Width(std::string_view text, float size) const;
    // Width of the widest line and the block's height, wrapping at maxWidth when > 0.
    Vec2 Measure(std::string_view text, float size, float maxWidth = 0) const;
    // Appends the glyph quads of `text` to `out` (cleared first) and returns the block.
    TextBlock Layout(std::string_view text, float size, std::vector<GlyphQuad>& out,
                     const TextLayoutOptions& options = {});

    // The bucket that serves `pixelSize`, and its atlas (made on first use), with or
    // without distance fields.
    static int BucketFor(float pixelSize);
    FontAtlas& AtlasFor(float pixelSize, bool distance = false);

private:
    struct Impl;
    struct Line {
        size_t begin, end;  // bytes of the text
        float width;
    };
    float Scale(float size) const;
    int GlyphIndex(char32_t cp) const;
    float AdvanceUnits(int glyph) const;
    float KernUnits(int a, int b) const;
    void BreakLines(std::string_view text, float size, float maxWidth) const;
    const FontAtlas::Glyph* Rasterise(FontAtlas& atlas, int glyph);

    std::string _name;
    std::unique_ptr<Impl> _impl;
    std::vector<std::unique_ptr<FontAtlas>> _atlases;
    mutable std::vector<Line> _lines;  // scratch, reused
};

// Decodes one UTF-8 code point at `i` and moves past it; a broken sequence gives U+FFFD.
char32_t NextCodePoint(std::string_view text, size_t& i);

}  // namespace eng
