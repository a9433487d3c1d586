// Font loading, glyph atlases and text layout, on stb_truetype.
#include "engine/ui/Font.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

// Static, so that other users of the library (the debug panel's) link their own full copy.
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

#include "engine/core/FileRead.h"
#include "engine/core/Log.h"

namespace eng {

namespace {

// Metrics used when the font file could not be read, close to the real font's.
constexpr float kFallbackAscent = 0.93f;
// Negative because it lies below the baseline, as in a real font; the fallback line is thus 0.93 +
// 0.24 = 1.17 em high.
constexpr float kFallbackDescent = -0.24f;
// In ems, for each glyph alike: ten characters at size 20 are 110 wide.
constexpr float kFallbackAdvance = 0.55f;
// Negative, so KernUnits takes it as no glyph.
constexpr int kFallbackGlyph = -1;

// The signed distance of each pixel centre of a w x h box of coverage to the ink's edge, where
// the coverage, read between pixel centres as a filter reads it, crosses a half: the edge is
// traced cell by cell between pixel centres and each piece marks the distances around it.
// Written as FontAtlas keeps them; beyond `reach` pixels out the field is 0.
void DistanceField(const uint8_t* coverage, uint8_t* field, size_t stride, int w, int h, int reach) {
    constexpr float kHalf = 127.5f;
    // One pixel past the reach, so pixels that no piece marks come out below 0 and are clamped to
    // 0, or count as deep inside.
    const float far = float(reach) + 1;
    std::vector<float> nearest(size_t(w) * size_t(h), far * far);  // squared
    auto at = [&](int x, int y) { return float(coverage[size_t(y) * stride + size_t(x)]); };
    // Lowers the kept distance of the pixels around one piece of edge, looking no further than
    // `far` from it, so the cost follows the length of the edge and not the area of the box.
    auto mark = [&](Vec2 a, Vec2 b) {
        const Vec2 ab = b - a;
        const float len2 = Vec2::Dot(ab, ab);
        const int x0 = std::max(0, int(std::floor(std::min(a.x, b.x) - far))),
                  x1 = std::min(w - 1, int(std::ceil(std::max(a.x, b.x) + far)));
        const int y0 = std::max(0, int(std::floor(std::min(a.y, b.y) - far))),
                  y1 = std::min(h - 1, int(std::ceil(std::max(a.y, b.y) + far)));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const Vec2 ap = Vec2{float(x), float(y)} - a;
                // The nearest point of the piece, as a fraction from a to b. A piece of no length,
                // where the edge just touches a corner, counts as the point a.
                const float t = len2 > 0 ? std::clamp(Vec2::Dot(ap, ab) / len2, 0.0f, 1.0f) : 0.0f;
                const Vec2 off = ap - ab * t;
                float& n = nearest[size_t(y) * size_t(w) + size_t(x)];
                n = std::min(n, Vec2::Dot(off, off));
            }
    };
    // Only edges between two pixel centres of the box are found, so the ink needs an empty border;
    // Rasterise reserves one.
    for (int y = 0; y + 1 < h; ++y)
        for (int x = 0; x + 1 < w; ++x) {
            // Corners in turn round the cell, and where the edge crosses each side.
            const float c[4] = {at(x, y), at(x + 1, y), at(x + 1, y + 1), at(x, y + 1)};
            const Vec2 p[4] = {{float(x), float(y)},
                               {float(x + 1), float(y)},
                               {float(x + 1), float(y + 1)},
                               {float(x), float(y + 1)}};
            Vec2 cross[4];
            int n = 0;
            for (int i = 0; i < 4; ++i) {
                const int j = (i + 1) % 4;
                // The corners lie on different sides of a half, so their difference below cannot
                // be 0. Going round the cell, the side changes an even number of times: 0, 2 or 4.
                if ((c[i] >= kHalf) != (c[j] >= kHalf)) {
                    // Corners of 0 and 170 put the edge at 127.5 / 170 = 0.75 of the side.
                    const float t = (kHalf - c[i]) / (c[j] - c[i]);
                    cross[n++] = p[i] + (p[j] - p[i]) * t;
                }
            }
            // Two crossings make one piece; four (a saddle) two, either pairing within the cell.
            if (n >= 2) mark(cross[0], cross[1]);
            if (n == 4) mark(cross[2], cross[3]);
        }
    // The field holds kOnEdge at the edge and falls to 0 at `reach` pixels outside.
    const float perPixel = float(FontAtlas::kOnEdge) / float(reach);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float d = std::sqrt(nearest[size_t(y) * size_t(w) + size_t(x)]);
            const float v = float(FontAtlas::kOnEdge) + (at(x, y) >= kHalf ? d : -d) * perPixel;
            // Adding a half rounds to the nearest value. Deep ink that would pass 255 stays at
            // 255.
            field[size_t(y) * stride + size_t(x)] = uint8_t(std::clamp(v + 0.5f, 0.0f, 255.0f));
        }
}

}  // namespace

// Decodes one UTF-8 character at i, which must be below text.size(), and moves i on by at least
// one byte, so loops over any text end. Malformed input gives U+FFFD.
char32_t NextCodePoint(std::string_view text, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char c = byte(i);
    if (c < 0x80) {
        ++i;
        return c;
    }
    // Counts the bytes that follow the lead byte. C0, C1 and F5 upwards cannot start a valid
    // character, nor can a continuation byte, and all of them give -1.
    const int extra = c >= 0xC2 && c < 0xE0 ? 1 : c >= 0xE0 && c < 0xF0 ? 2 : c >= 0xF0 && c < 0xF5 ? 3 : -1;
    if (extra < 0 || i + size_t(extra) >= text.size()) {
        ++i;
        return 0xFFFD;
    }
    // Keeps the lead byte's payload: 5, 4 or 3 bits for 1, 2 or 3 following bytes. For E2 82 AC
    // this is 2, then 0x82, then 0x20AC, the euro sign.
    char32_t cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char b = byte(i + size_t(k));
        if ((b & 0xC0) != 0x80) {
            // Stops at the byte that broke the sequence, which may start a character itself: E2 82
            // 41 gives U+FFFD and then 'A'.
            i += size_t(k);
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    i += size_t(extra) + 1;
    return cp;
}

// ---------------------------------------------------------------------------------------------
// Atlas.

FontAtlas::FontAtlas(std::string name, int pixelSize, bool distance)
    : _name(std::move(name)),
      _pixelSize(pixelSize),
      _distance(distance),
      _coverage(size_t(kStartSize) * kStartSize, 0) {
    // Kept the same size as _coverage, so one offset serves both.
    if (_distance) _field.assign(_coverage.size(), 0);
}

// Packs boxes left to right on shelves, each as high as its tallest box, with one empty pixel
// between neighbours so that filtering does not mix glyphs. A box 10 wide placed at x 1 moves the
// cursor to 12. Gives false only when the box does not fit and both sides are at their largest.
bool FontAtlas::Reserve(int w, int h, int& x, int& y) {
    for (;;) {
        if (_cursorX + w + 1 <= _width && _cursorY + h + 1 <= _height) {
            x = _cursorX;
            y = _cursorY;
            _cursorX += w + 1;
            _shelfHeight = std::max(_shelfHeight, h);
            return true;
        }
        // A new shelf is opened only when the box is sure to fit on it; otherwise the atlas grows.
        // Each round therefore returns, opens a usable shelf or grows, and the loop ends.
        if (_cursorX + w + 1 > _width && w + 2 <= _width && _cursorY + _shelfHeight + 1 + h + 1 <= _height) {
            _cursorY += _shelfHeight + 1;
            _cursorX = 1;
            _shelfHeight = 0;
            continue;
        }
        if (_width >= kMaxSize && _height >= kMaxSize) return false;
        Grow();
    }
}

void FontAtlas::Grow() {
    // Rows keep their place from the top, so pixel rectangles stay valid; only uvs move.
    int newWidth = _width, newHeight = _height;
    // Doubles the shorter side, width first: a square of S becomes 2S x S, then 2S x 2S. Reserve
    // calls this only while one side is below the limit.
    if (_width <= _height && _width < kMaxSize)
        newWidth *= 2;
    else
        newHeight *= 2;
    auto grow = [&](std::vector<uint8_t>& pixels) {
        std::vector<uint8_t> grown(size_t(newWidth) * size_t(newHeight), 0);
        // Copied row by row, because a wider atlas has a longer stride.
        for (int row = 0; row < _height; ++row)
            std::copy_n(pixels.begin() + ptrdiff_t(row) * _width, _width,
                        grown.begin() + ptrdiff_t(row) * newWidth);
        pixels.swap(grown);
    };
    grow(_coverage);
    if (_distance) grow(_field);
    _width = newWidth;
    _height = newHeight;
    // The generation rises only here, when uvs handed out earlier stop matching; the revision also
    // rises for each glyph drawn.
    ++_generation;
    ++_revision;
}

Image FontAtlas::GetImage() const {
    Image image(_width, _height, Rgba::Clear());
    for (int row = 0; row < _height; ++row) {
        // Atlas rows run from the top and image rows from the bottom, so the last atlas row
        // becomes image row 0.
        const size_t from = size_t(_height - 1 - row) * size_t(_width);
        const uint8_t* src = &_coverage[from];
        uint8_t* dst = &image.pixels[size_t(row) * size_t(_width) * 4];
        if (_distance) {
            const uint8_t* field = &_field[from];
            for (int x = 0; x < _width; ++x) {
                // Coverage goes to the colour channels and the distance to alpha, so one texture
                // carries both.
                dst[x * 4 + 0] = dst[x * 4 + 1] = dst[x * 4 + 2] = src[x];
                dst[x * 4 + 3] = field[x];
            }
            continue;
        }
        for (int x = 0; x < _width; ++x) {
            // White with the coverage as alpha, so the drawing colour alone decides the text's
            // colour.
            dst[x * 4 + 0] = dst[x * 4 + 1] = dst[x * 4 + 2] = 255;
            dst[x * 4 + 3] = src[x];
        }
    }
    return image;
}

// ---------------------------------------------------------------------------------------------
// Font.

struct Font::Impl {
    // Must live as long as `info`, since stb_truetype keeps a pointer to these bytes rather than a
    // copy.
    std::shared_ptr<const std::string> data;  // shared with other readers of the file
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0;
    int asciiGlyph[128];
    // Filled during const lookups, so measuring text writes to the font too.
    mutable std::unordered_map<char32_t, int> glyphs;
    mutable std::unordered_map<int, float> advances;
};

Font& Font::Get(FontStyle style) {
    static std::unique_ptr<Font> regular, bold;
    std::unique_ptr<Font>& slot = style == FontStyle::Bold ? bold : regular;
    // Made at first use and kept until the program ends. A font that failed to load is kept as
    // well, so the file is not tried again.
    if (!slot) slot = std::make_unique<Font>(style == FontStyle::Bold ? kBoldPath : kRegularPath);
    return *slot;
}

Font::Font(const std::filesystem::path& file) : _name(file.filename().string()) {
    // Moved into _impl only as the last step, so a non-null _impl means a fully loaded font and
    // each early return leaves the fallback in force.
    auto impl = std::make_unique<Impl>();
    std::string why;
    impl->data = ReadSharedFile(file, why, kMaxBinaryFileBytes);
    if (!impl->data) {
        Log::Error("Font: cannot open " + file.string() + " (it " + why +
                   "); text is laid out with a fallback metric");
        return;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(impl->data->data());
    // An empty file has no header to read, so it is turned down before stb_truetype looks at it.
    int offset = impl->data->empty() ? -1 : stbtt_GetFontOffsetForIndex(bytes, 0);
    if (offset < 0 || !stbtt_InitFont(&impl->info, bytes, offset)) {
        Log::Error("Font: " + file.string() +
                   " is not a TrueType font; text is laid out with a fallback metric");
        return;
    }
    stbtt_GetFontVMetrics(&impl->info, &impl->ascent, &impl->descent, &impl->lineGap);
    for (int c = 0; c < 128; ++c) impl->asciiGlyph[c] = stbtt_FindGlyphIndex(&impl->info, c);
    _impl = std::move(impl);
}

Font::~Font() = default;

float Font::Scale(float size) const {
    // Pixels per font unit, with `size` as the height of the em. The fallback metrics are already
    // in ems, so there the scale is the size itself.
    return _impl ? stbtt_ScaleForMappingEmToPixels(&_impl->info, size) : size;
}

float Font::Ascent(float size) const {
    return _impl ? float(_impl->ascent) * Scale(size) : kFallbackAscent * size;
}

float Font::Descent(float size) const {
    return _impl ? float(_impl->descent) * Scale(size) : kFallbackDescent * size;
}

float Font::LineHeight(float size) const {
    if (!_impl) return (kFallbackAscent - kFallbackDescent) * size;
    // The descent is negative, so subtracting it adds: 900 and -200 with no gap make 1100 units.
    return float(_impl->ascent - _impl->descent + _impl->lineGap) * Scale(size);
}

int Font::GlyphIndex(char32_t cp) const {
    if (!_impl) return kFallbackGlyph;
    if (cp < 128) return _impl->asciiGlyph[cp];
    auto it = _impl->glyphs.find(cp);
    if (it != _impl->glyphs.end()) return it->second;
    int g = stbtt_FindGlyphIndex(&_impl->info, int(cp));
    // Characters the font lacks are kept too, as glyph 0, so each is looked up once.
    _impl->glyphs.emplace(cp, g);
    return g;
}

// Advance in font units (or in ems for the fallback).
float Font::AdvanceUnits(int glyph) const {
    if (!_impl) return kFallbackAdvance;
    auto it = _impl->advances.find(glyph);
    if (it != _impl->advances.end()) return it->second;
    int advance = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&_impl->info, glyph, &advance, &lsb);
    // Kept in unscaled units, so one entry serves every size.
    _impl->advances.emplace(glyph, float(advance));
    return float(advance);
}

float Font::KernUnits(int a, int b) const {
    // A negative index stands for no neighbour, as at the start of a line.
    if (!_impl || a < 0 || b < 0) return 0;
    return float(stbtt_GetGlyphKernAdvance(&_impl->info, a, b));
}

// Measures the text as a single run; a line feed is not treated as a break here.
float Font::Width(std::string_view text, float size) const {
    const float scale = Scale(size);
    float w = 0;
    int prev = -1;
    for (size_t i = 0; i < text.size();) {
        int g = GlyphIndex(NextCodePoint(text, i));
        w += (AdvanceUnits(g) + KernUnits(prev, g)) * scale;
        prev = g;
    }
    return w;
}

// Fills _lines with byte ranges, end excluded, and their widths, putting as much on each line as
// fits. _lines is shared by Measure and Layout and overwritten by each call, so it must be read
// before the next one. A maxWidth of 0 or less wraps nowhere and breaks only at line feeds.
void Font::BreakLines(std::string_view text, float size, float maxWidth) const {
    _lines.clear();
    if (text.empty()) return;
    const float scale = Scale(size);
    const bool wrap = maxWidth > 0;
    size_t start = 0, lastSpace = std::string_view::npos;
    float width = 0, widthAtSpace = 0;
    int prev = -1;
    for (size_t i = 0; i < text.size();) {
        const size_t at = i;
        const char32_t cp = NextCodePoint(text, i);
        if (cp == '\n') {
            // The line feed belongs to neither line. Text that ends in one still gets an empty
            // last line from the push after the loop.
            _lines.push_back({start, at, width});
            start = i;
            width = 0;
            prev = -1;
            lastSpace = std::string_view::npos;
            continue;
        }
        const int g = GlyphIndex(cp);
        float advance = (AdvanceUnits(g) + KernUnits(prev, g)) * scale;
        // Requiring at > start leaves at least one character on each wrapped line, so a width
        // narrower than a glyph still makes progress.
        if (wrap && width + advance > maxWidth && at > start) {
            if (cp == ' ') {
                // The space that overflows ends the line and is dropped.
                _lines.push_back({start, at, width});
                start = i;
                width = 0;
                prev = -1;
                lastSpace = std::string_view::npos;
                continue;
            }
            if (lastSpace != std::string_view::npos) {
                // Breaks at the last space, which is dropped. If the second o of "one two"
                // overflows, the line is "one" and the next starts with "tw", measured afresh
                // because its old width included what came before.
                _lines.push_back({start, lastSpace, widthAtSpace});
                start = lastSpace + 1;
                width = Width(text.substr(start, at - start), size);
                lastSpace = std::string_view::npos;
            }
            // Tested again because the part of the word carried over may itself leave no room for
            // this glyph.
            if (width + AdvanceUnits(g) * scale > maxWidth && at > start) {
                // A word longer than the line breaks between letters.
                _lines.push_back({start, at, width});
                start = at;
                width = 0;
            }
            // Kerning does not reach across a break.
            prev = -1;
            if (start == at)
                advance = AdvanceUnits(g) * scale;
            else {
                // Finds the glyph before this one by walking the line from its start, as
                // characters differ in byte length; the pair's kerning then applies within the new
                // line.
                size_t k = start;
                int last = -1;
                while (k < at) last = GlyphIndex(NextCodePoint(text, k));
                advance = (AdvanceUnits(g) + KernUnits(last, g)) * scale;
            }
        }
        if (cp == ' ') {
            lastSpace = at;
            // Taken before the space is added, so a line broken here does not count it.
            widthAtSpace = width;
        }
        width += advance;
        prev = g;
    }
    _lines.push_back({start, text.size(), width});
}

Vec2 Font::Measure(std::string_view text, float size, float maxWidth) const {
    BreakLines(text, size, maxWidth);
    if (_lines.empty()) return {0, 0};
    float w = 0;
    for (const Line& l : _lines) w = std::max(w, l.width);
    // The same height as Layout gives with a line spacing of 1.
    return {w, float(_lines.size() - 1) * LineHeight(size) + LineHeight(size)};
}

int Font::BucketFor(float pixelSize) {
    // Takes the first bucket at least as large as asked, so glyphs are shrunk rather than
    // enlarged; this relies on kBuckets being in rising order. Beyond the last bucket they are
    // enlarged.
    for (int b : kBuckets)
        if (float(b) >= pixelSize) return b;
    return kBuckets[std::size(kBuckets) - 1];
}

FontAtlas& Font::AtlasFor(float pixelSize, bool distance) {
    int bucket = BucketFor(pixelSize);
    for (auto& a : _atlases)
        if (a->PixelSize() == bucket && a->HasDistance() == distance) return *a;
    // Held by pointer, so references to older atlases stay good when the list grows.
    _atlases.push_back(std::make_unique<FontAtlas>(
        _name + "@" + std::to_string(bucket) + (distance ? "+distance" : ""), bucket, distance));
    return *_atlases.back();
}

const FontAtlas::Glyph* Font::Rasterise(FontAtlas& atlas, int glyph) {
    // Glyphs without ink and those that found no room are kept as well, with `placed` false, so
    // neither is tried again.
    auto it = atlas._glyphs.find(glyph);
    if (it != atlas._glyphs.end()) return &it->second;
    FontAtlas::Glyph out;
    const float scale = Scale(float(atlas.PixelSize()));
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&_impl->info, glyph, scale, scale, &x0, &y0, &x1, &y1);
    out.boxX = x0;
    out.boxY = y0;
    int w = x1 - x0, h = y1 - y0;
    // With distance fields the glyph's box reaches that far beyond its ink.
    const int pad = atlas._distance ? FontAtlas::kDistanceReach : 0;
    if (w > 0 && h > 0) {
        int x = 0, y = 0;
        if (atlas.Reserve(w + 2 * pad, h + 2 * pad, x, y)) {
            // Read after Reserve, which may have widened the atlas and moved its pixels.
            const size_t stride = size_t(atlas._width);
            // Drawn `pad` pixels into the reserved box, leaving around the ink the empty border
            // that DistanceField needs.
            stbtt_MakeGlyphBitmap(&_impl->info, &atlas._coverage[size_t(y + pad) * stride + size_t(x + pad)],
                                  w, h, atlas._width, scale, scale, glyph);
            if (pad)
                DistanceField(&atlas._coverage[size_t(y) * stride + size_t(x)],
                              &atlas._field[size_t(y) * stride + size_t(x)], stride, w + 2 * pad, h + 2 * pad,
                              pad);
            // The corner moves out with the border, so the ink still lands where the font puts it.
            out.boxX = x0 - pad;
            out.boxY = y0 - pad;
            out.x = x;
            out.y = y;
            out.w = w + 2 * pad;
            out.h = h + 2 * pad;
            out.placed = true;
            ++atlas._revision;
        } else if (!atlas._warnedFull) {
            Log::Warning("Font: the glyph atlas " + atlas.Name() + " is full; further glyphs are not drawn");
            atlas._warnedFull = true;
        }
    }
    return &atlas._glyphs.emplace(glyph, out).first->second;
}

// Works in two passes over the broken lines: the first rasterises glyphs and places their quads,
// the second fills in uvs. Positions start at the top left with y upwards, so the first baseline
// is at minus the ascent. With the fallback metrics no quads come out, but the line count and size
// are still given.
TextBlock Font::Layout(std::string_view text, float size, std::vector<GlyphQuad>& out,
                       const TextLayoutOptions& options) {
    out.clear();
    TextBlock block;
    BreakLines(text, size, options.maxWidth);
    if (_lines.empty()) return block;

    const float lineHeight = LineHeight(size) * options.lineSpacing;
    const float ascent = Ascent(size);
    const float scale = Scale(size);
    FontAtlas* atlas = nullptr;
    float unitsPerPixel = 0;
    // Atlas pixels of a glyph's distance-field border left out of its quad: only the outline's
    // width and a pixel for its soft edge are drawn.
    float inset = 0;
    if (_impl && size > 0) {
        const bool outlined = options.outline > 0 && std::isfinite(options.outline);
        atlas = &AtlasFor(size * options.rasterScale, outlined);
        // Text of size 20 drawn from a 32-pixel atlas gives 0.625 units per atlas pixel.
        unitsPerPixel = size / float(atlas->PixelSize());
        if (outlined) {
            const float reach = float(FontAtlas::kDistanceReach);
            // With a reach of 8, an outline of 2 units and 0.5 units per pixel, 2 / 0.5 + 1 = 5
            // pixels are needed and 3 are left out. An outline wider than the reach uses the whole
            // border.
            inset = reach - std::min(options.outline / unitsPerPixel + 1, reach);
        }
    }

    float widest = 0;
    for (size_t li = 0; li < _lines.size(); ++li) {
        const Line line = _lines[li];
        widest = std::max(widest, line.width);
        float pen = 0;
        switch (options.align) {
            case TextAlign::Left:
                pen = 0;
                break;
            case TextAlign::Center:
                // A 60-wide line in a width of 100 starts at 20; with a width of 0 it starts at
                // -30, centred on the origin.
                pen = (options.alignWidth - line.width) * 0.5f;
                break;
            case TextAlign::Right:
                pen = options.alignWidth - line.width;
                break;
        }
        const float baseline = -(ascent + float(li) * lineHeight);
        if (!atlas) continue;
        int prev = -1;
        for (size_t i = line.begin; i < line.end;) {
            const int g = GlyphIndex(NextCodePoint(text, i));
            pen += KernUnits(prev, g) * scale;
            const FontAtlas::Glyph* glyph = Rasterise(*atlas, g);
            // Spaces and glyphs that found no room get no quad, but still move the pen below.
            if (glyph->placed) {
                GlyphQuad q;
                // The glyph box counts y downwards and the quad upwards, so the box's bottom, boxY
                // + h, gives the quad's min.
                q.min = {pen + (float(glyph->boxX) + inset) * unitsPerPixel,
                         baseline - (float(glyph->boxY + glyph->h) - inset) * unitsPerPixel};
                q.max = {pen + (float(glyph->boxX + glyph->w) - inset) * unitsPerPixel,
                         baseline - (float(glyph->boxY) + inset) * unitsPerPixel};
                out.push_back(q);
            }
            pen += AdvanceUnits(g) * scale;
            prev = g;
        }
    }
    // Uvs last: a glyph added above may have grown the atlas.
    if (atlas) {
        const float w = float(atlas->Width()), h = float(atlas->Height());
        size_t qi = 0;
        for (const Line& line : _lines) {
            for (size_t i = line.begin; i < line.end;) {
                // Every glyph is known by now, so this is a lookup and the atlas cannot grow. The
                // walk skips the same glyphs as the first pass, which keeps qi in step with the
                // quads.
                const FontAtlas::Glyph* glyph = Rasterise(*atlas, GlyphIndex(NextCodePoint(text, i)));
                if (!glyph->placed) continue;
                GlyphQuad& q = out[qi++];
                // v runs upwards, matching the flipped rows of GetImage: in an atlas 256 high, a
                // glyph at y 10 and 20 high, with no inset, spans 226/256 to 246/256.
                q.uvMin = {(float(glyph->x) + inset) / w, (h - float(glyph->y + glyph->h) + inset) / h};
                q.uvMax = {(float(glyph->x + glyph->w) - inset) / w, (h - float(glyph->y) - inset) / h};
            }
        }
        block.atlas = atlas;
        // Comparing this with the atlas's current generation shows whether the uvs have gone
        // stale.
        block.generation = atlas->Generation();
    }
    block.lines = int(_lines.size());
    block.size = {widest, float(_lines.size() - 1) * lineHeight + LineHeight(size)};
    return block;
}

}  // namespace eng
