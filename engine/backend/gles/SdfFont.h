// The renderer's font: a TrueType file rasterised with stb_truetype into a signed distance
// field atlas, so one bake stays sharp from a bubble's small value to a big praise text.
// Each character is baked the first time it is met, so loading is quick and the atlas holds
// what the game shows. The atlas also holds a small solid white block, so untextured shapes can share
// a batch with text.
//
// Knows nothing of GL: it produces one byte a texel (the distance; the text shader reads
// nothing else, so colour channels would only take memory) with a revision that the renderer
// watches. Layout is in "bake pixels"; callers scale.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/math/Vec2.h"

namespace eng {

class SdfFont {
public:
    static constexpr float kBakePixels = 48;  // ascent minus descent at bake size
    static constexpr int kPadding = 6;        // distance field reach around each glyph, in bake pixels
    static constexpr int kOnEdge = 128;       // alpha on the outline

    struct Glyph {
        float advance = 0;        // bake pixels
        float left = 0, top = 0;  // offset of the box from the pen, y up
        float width = 0, height = 0;
        Vec2 uv0, uv1;  // bottom left, top right in the atlas
        bool hasBox = false;
    };

    SdfFont();
    ~SdfFont();
    SdfFont(const SdfFont&) = delete;
    SdfFont& operator=(const SdfFont&) = delete;

    // Reads and bakes a font file; on failure logs the path and the reason and keeps no font.
    bool Load(const std::filesystem::path& file);
    bool Loaded() const { return _font != nullptr; }
    // The first font file of the usual places that exists (empty when none).
    static std::filesystem::path DefaultFontFile();

    // Null for a character the font cannot show after trying to bake it ('?' stands in).
    const Glyph* Find(uint32_t codepoint);
    float Kerning(uint32_t left, uint32_t right) const;
    float Ascent() const { return _ascent; }
    float Descent() const { return _descent; }  // negative
    float LineAdvance() const { return _ascent - _descent + _lineGap; }
    float CapHeight() const { return _capHeight; }
    // Width of one line of UTF-8 text, in bake pixels.
    float Measure(std::string_view line);

    // The atlas, bottom row first, AtlasWidth() x AtlasHeight() bytes. It starts with room for
    // about the printable ASCII (a game shows some 35 characters) and grows upwards, by
    // doubling, should more come (glyphs keep their texels; their uvs change and the revision
    // rises).
    const std::vector<uint8_t>& AtlasAlpha() const { return _atlas; }
    static constexpr int AtlasWidth() { return 1024; }
    int AtlasHeight() const { return _atlasHeight; }
    static constexpr int kStartAtlasHeight = 256;
    static constexpr int kMaxAtlasHeight = 512;
    uint32_t Revision() const { return _revision; }
    Vec2 WhiteUv() const { return _whiteUv; }
    // Distance-field alpha change per bake pixel, 0..1 units.
    static constexpr float kAlphaPerPixel = float(kOnEdge) / float(kPadding) / 255.0f;

    // Next code point of UTF-8 text at `i` (advanced); malformed bytes read as U+FFFD.
    static uint32_t NextCodepoint(std::string_view text, size_t& i);

private:
    struct FontData;
    bool Bake(uint32_t codepoint);
    bool Place(int w, int h, int& x, int& y);

    std::unique_ptr<FontData> _font;
    std::unordered_map<uint32_t, Glyph> _glyphs;
    std::vector<uint32_t> _missing;  // code points the font cannot show, tried once
    mutable std::vector<float> _asciiKerning;
    std::vector<uint8_t> _atlas;
    int _atlasHeight = kStartAtlasHeight;
    uint32_t _revision = 0;
    Vec2 _whiteUv;
    int _penX = 1, _penY = 1, _rowHeight = 0;
    float _scale = 0, _ascent = 0, _descent = 0, _lineGap = 0, _capHeight = 0;
};

}  // namespace eng
