// Textures as the renderers see them: an id into the world's TextureLibrary, and the RGBA8
// image behind it. Row 0 of an image is its bottom row (v = 0), as GLES2 uploads it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/math/Rgba.h"

namespace eng {

// 0 means "no texture": a renderer then draws its material colour alone.
struct TextureId {
    uint32_t value = 0;

    explicit operator bool() const { return value != 0; }
    bool operator==(const TextureId&) const = default;
};

enum class TextureWrap : uint8_t { Clamp, Repeat };

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4 bytes, bottom row first

    Image() = default;
    Image(int w, int h, const Rgba& fill = Rgba::Clear());

    bool Valid() const {
        return width > 0 && height > 0 && pixels.size() == size_t(width) * size_t(height) * 4;
    }
    Rgba Pixel(int x, int y) const;
    void SetPixel(int x, int y, const Rgba& c);
};

struct Texture {
    std::string name;
    Image image;
    TextureWrap wrap = TextureWrap::Clamp;
    // Raised each time the image is replaced, so a GPU cache knows to upload it again.
    uint32_t revision = 0;
    // The magenta and white stand-in for a file that could not be read.
    bool isFallback = false;
    // Paints the image of a picture painted on use (TextureLibrary::AddPaintedOnUse,
    // AddRepaintable); kept, so that once its pixels have been let go (ReleasePixels) the next
    // look-up paints them again.
    std::function<Image()> paint;
    // Painting it again costs next to nothing (a glyph atlas's copy of its glyphs).
    bool cheapToPaint = false;
    // Made finer than the screen's pixels and smooth from texel to texel: the texel nearest a
    // pixel stands for its neighbours, so a GL may read just that one.
    bool fine = false;
};

}  // namespace eng
