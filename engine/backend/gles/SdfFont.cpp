// Baking the distance-field atlas with stb_truetype. The library's implementation is compiled
// here, static, so another module's copy cannot clash with it.
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include "engine/backend/gles/SdfFont.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>

#include "engine/core/FileRead.h"
#include "engine/core/Log.h"

namespace eng {

namespace {
constexpr int kAtlasWidth = SdfFont::AtlasWidth();
constexpr uint32_t kFirstAscii = 32, kLastAscii = 126;
constexpr int kAsciiCount = int(kLastAscii - kFirstAscii + 1);
constexpr uint32_t kReplacement = 0xFFFD;
}  // namespace

// stbtt_fontinfo points into the file bytes instead of copying them, so the two live and die
// together.
struct SdfFont::FontData {
    std::shared_ptr<const std::string> bytes;  // shared with other readers of the file
    stbtt_fontinfo info{};
};

SdfFont::SdfFont() = default;
SdfFont::~SdfFont() = default;

std::filesystem::path SdfFont::DefaultFontFile() {
    static const char* const kCandidates[] = {
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/TTF/DejaVuSans-Bold.ttf",
        "/usr/share/fonts/dejavu/DejaVuSans-Bold.ttf",
    };
    std::error_code ec;
    for (const char* c : kCandidates)
        if (std::filesystem::is_regular_file(c, ec)) return c;
    return {};
}

bool SdfFont::Load(const std::filesystem::path& file) {
    // The old font goes first, so a failed load leaves none; Glyph pointers handed out by Find are
    // dead from here on.
    _font.reset();
    _glyphs.clear();
    _missing.clear();
    auto data = std::make_unique<FontData>();
    std::string why;
    data->bytes = ReadSharedFile(file, why, kMaxBinaryFileBytes);
    if (!data->bytes) {
        Log::Warning("Font: cannot open " + file.string() + " (it " + why + "); text is not drawn");
        return false;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(data->bytes->data());
    int offset = data->bytes->empty() ? -1 : stbtt_GetFontOffsetForIndex(bytes, 0);
    if (offset < 0 || !stbtt_InitFont(&data->info, bytes, offset)) {
        Log::Warning("Font: " + file.string() + " is not a TrueType font; text is not drawn");
        return false;
    }
    _font = std::move(data);
    // Font units to bake pixels: an ascent of 1900 and a descent of -500 give 48 / 2400 = 0.02,
    // hence 38 and -10.
    _scale = stbtt_ScaleForPixelHeight(&_font->info, kBakePixels);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&_font->info, &ascent, &descent, &gap);
    _ascent = float(ascent) * _scale;
    _descent = float(descent) * _scale;
    _lineGap = float(gap) * _scale;
    int x0, y0, x1, y1;
    _capHeight =
        stbtt_GetCodepointBox(&_font->info, 'H', &x0, &y0, &x1, &y1) ? float(y1) * _scale : _ascent * 0.7f;

    _atlasHeight = kStartAtlasHeight;
    _atlas.assign(size_t(kAtlasWidth) * size_t(_atlasHeight), 0);
    _penX = 1;
    _penY = 1;
    _rowHeight = 0;
    // The solid block first: 4 x 4 texels, sampled at its centre so filtering stays inside it.
    int wx = 0, wy = 0;
    Place(4, 4, wx, wy);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) _atlas[size_t(wy + y) * kAtlasWidth + size_t(wx + x)] = 255;
    // In the fresh atlas the block lands at (1, 1), so its centre is (3, 3): 3 / 1024 and 3 / 256.
    // Place rescales v when the atlas grows.
    _whiteUv = {(float(wx) + 2) / kAtlasWidth, (float(wy) + 2) / float(_atlasHeight)};

    // Glyphs are baked when first met (Find): baking all of ASCII here took most of the
    // renderer's start-up.
    // Pairs are looked up when first asked for; NaN marks one not yet looked up.
    _asciiKerning.assign(size_t(kAsciiCount) * kAsciiCount, std::numeric_limits<float>::quiet_NaN());
    ++_revision;
    return true;
}

// Packs boxes left to right in rows as tall as their tallest box, with an empty texel between
// neighbours so that filtering does not mix them. False when the atlas cannot grow enough; x and y
// are then untouched.
bool SdfFont::Place(int w, int h, int& x, int& y) {
    if (_penX + w + 1 > kAtlasWidth) {
        _penX = 1;
        _penY += _rowHeight + 1;
        _rowHeight = 0;
    }
    while (_penY + h + 1 > _atlasHeight) {
        if (_atlasHeight >= kMaxAtlasHeight) return false;
        // Rows count from the bottom: the new rows go on top and every texel stays put.
        const float shrink = float(_atlasHeight) / float(_atlasHeight * 2);
        _atlasHeight *= 2;
        _atlas.resize(size_t(kAtlasWidth) * size_t(_atlasHeight), 0);
        // Stored v values were divided by the old height: row 64 of 256 is 0.25 and must become
        // 0.125 once there are 512 rows.
        for (auto& [codepoint, g] : _glyphs) {
            g.uv0.y *= shrink;
            g.uv1.y *= shrink;
        }
        _whiteUv.y *= shrink;
        ++_revision;
    }
    x = _penX;
    y = _penY;
    _penX += w + 1;
    _rowHeight = std::max(_rowHeight, h);
    return true;
}

bool SdfFont::Bake(uint32_t codepoint) {
    if (!_font) return false;
    int index = stbtt_FindGlyphIndex(&_font->info, int(codepoint));
    // Index 0 is the font's missing-glyph shape, so it counts as not found; a space passes because
    // it needs only an advance.
    if (index == 0 && codepoint != ' ') return false;
    Glyph g;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&_font->info, index, &advance, &bearing);
    g.advance = float(advance) * _scale;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    // Alpha changes by 128 / 6, about 21.3, per pixel: 128 on the outline, 0 six pixels outside. A
    // glyph without an outline, such as a space, gives null and is stored with no box.
    unsigned char* sdf = stbtt_GetGlyphSDF(&_font->info, _scale, index, kPadding, kOnEdge,
                                           float(kOnEdge) / float(kPadding), &w, &h, &xoff, &yoff);
    if (sdf) {
        int ax = 0, ay = 0;
        if (!Place(w, h, ax, ay)) {
            stbtt_FreeSDF(sdf, nullptr);
            Log::Warning("Font: the glyph atlas is full; U+" + std::to_string(codepoint) + " is not drawn");
            return false;
        }
        // stb rows run top down; atlas rows run bottom up, as GL samples them.
        for (int r = 0; r < h; ++r) {
            std::copy_n(&sdf[r * w], w, &_atlas[size_t(ay + h - 1 - r) * kAtlasWidth + size_t(ax)]);
        }
        stbtt_FreeSDF(sdf, nullptr);
        g.hasBox = true;
        g.left = float(xoff);
        g.top = float(-yoff);
        g.width = float(w);
        g.height = float(h);
        // Divided only after Place, which may have doubled _atlasHeight; this glyph is not in
        // _glyphs yet, so the rescaling there would miss it.
        g.uv0 = {float(ax) / float(kAtlasWidth), float(ay) / float(_atlasHeight)};
        g.uv1 = {float(ax + w) / float(kAtlasWidth), float(ay + h) / float(_atlasHeight)};
    }
    _glyphs[codepoint] = g;
    ++_revision;
    return true;
}

// The pointer survives later bakes, as unordered_map keeps its elements in place, but the uvs
// behind it change when a bake grows the atlas.
const SdfFont::Glyph* SdfFont::Find(uint32_t codepoint) {
    if (!_font) return nullptr;
    if (auto it = _glyphs.find(codepoint); it != _glyphs.end()) return &it->second;
    if (std::find(_missing.begin(), _missing.end(), codepoint) == _missing.end()) {
        if (Bake(codepoint)) return &_glyphs[codepoint];
        // Also reached when the atlas is full, so the character is neither tried nor logged again
        // until the next Load.
        _missing.push_back(codepoint);
    }
    // Stops at '?' itself: a font without one yields null instead of endless recursion.
    if (codepoint != '?') return Find('?');
    return nullptr;
}

float SdfFont::Kerning(uint32_t left, uint32_t right) const {
    if (left < kFirstAscii || left > kLastAscii || right < kFirstAscii || right > kLastAscii ||
        _asciiKerning.empty())
        return 0;
    // Row by left, column by right, 95 to a row: 'A' then 'V' is 33 * 95 + 54 = 3189.
    float& k = _asciiKerning[size_t(left - kFirstAscii) * kAsciiCount + size_t(right - kFirstAscii)];
    if (std::isnan(k)) k = float(stbtt_GetCodepointKernAdvance(&_font->info, int(left), int(right))) * _scale;
    return k;
}

float SdfFont::Measure(std::string_view line) {
    float w = 0;
    uint32_t prev = 0;
    for (size_t i = 0; i < line.size();) {
        uint32_t c = NextCodepoint(line, i);
        if (c == '\n') break;
        const Glyph* g = Find(c);
        if (!g) continue;
        // prev starts at 0, outside the kerning range, so the first glyph gets no kerning.
        w += g->advance + Kerning(prev, c);
        prev = c;
    }
    return w;
}

uint32_t SdfFont::NextCodepoint(std::string_view s, size_t& i) {
    auto byte = [&](size_t k) { return uint8_t(s[k]); };
    uint8_t b0 = byte(i);
    int extra = b0 < 0x80 ? 0 : (b0 >> 5) == 0x6 ? 1 : (b0 >> 4) == 0xE ? 2 : (b0 >> 3) == 0x1E ? 3 : -1;
    // A stray continuation byte or a sequence cut off by the end of the text uses up one byte. The
    // caller must pass i below s.size().
    if (extra != 0 && (extra < 0 || i + size_t(extra) >= s.size())) {
        ++i;
        return kReplacement;
    }
    if (extra == 0) {
        ++i;
        return b0;
    }
    // The mask keeps the lead byte's payload: C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
    uint32_t c = uint32_t(b0 & (0x3F >> extra));
    for (int k = 1; k <= extra; ++k) {
        uint8_t b = byte(i + size_t(k));
        if ((b & 0xC0) != 0x80) {
            // Skips only the bytes before the bad one, which is then read afresh as a possible
            // lead byte.
            i += size_t(k);
            return kReplacement;
        }
        c = (c << 6) | (b & 0x3F);
    }
    i += size_t(extra) + 1;
    return c;
}

}  // namespace eng
