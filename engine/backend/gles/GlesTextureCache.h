// GL textures for the TextureLibrary's images, uploaded on first use and again whenever a
// texture's revision changes. Repeating textures whose sides are not powers of two are
// resampled to the next power of two on upload, because GLES2 (and WebGL 1) cannot repeat
// or mipmap them. Needs a current GL context for every call.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/Texture.h"

namespace eng {

class TextureLibrary;

// A library texture on the GPU, with what the renderer may use to draw it cheaper.
struct GlesTexture {
    GLuint id = 0;
    int width = 0, height = 0;
    bool mipmapped = false;
    bool opaque = false;         // every texel fully opaque
    bool solid = false;          // every texel the same: `solidColor`
    bool columnsAlike = false;   // every column the same: it changes along v only
    bool fine = false;           // read by the nearest texel (Texture::fine)
    bool edgeRowsSolid = false;  // its first and last rows are each one colour: edgeRows
    Rgba edgeRows[2];
    // A rectangle of texels around the middle all of one colour (a panel's inside), kept a
    // texel clear of any other so that filtering reads only it: texels x0 to x1, y0 to y1.
    bool hasCore = false;
    int coreX0 = 0, coreY0 = 0, coreX1 = 0, coreY1 = 0;
    Rgba coreColor;
    Rgba solidColor;
    // For columnsAlike: the rows between which the colour runs straight (within a step of
    // 8-bit colour), first and last row included.
    std::vector<int> bendRows;
    // The library's picture, valid until it changes; null once a picture painted on use has let
    // its pixels go (the GL holds them).
    const Image* image = nullptr;
};

class GlesTextureCache {
public:
    GlesTextureCache() = default;
    ~GlesTextureCache();
    GlesTextureCache(const GlesTextureCache&) = delete;
    GlesTextureCache& operator=(const GlesTextureCache&) = delete;

    // Creates the plain white texture that untextured items sample.
    void Init();
    GLuint White() const { return _white; }
    // The texture of `id`, or null when the library has no such texture.
    const GlesTexture* Get(const TextureLibrary* library, TextureId id);
    // Uploads an image the renderer owns (the font atlas) into `texture` (created when 0);
    // whether it got mipmaps (only sides that are powers of two can have them).
    static bool Upload(GLuint& texture, const Image& image, TextureWrap wrap, bool mipmaps,
                       bool fine = false);
    // Uploads one byte a texel (the distance-field font) as the alpha of white RGBA texels,
    // filtered, clamped, no mipmaps, at the given size (which may differ from the last). The caller keeps a
    // quarter of the bytes; the GL keeps RGBA, which a software GL samples much faster than an alpha-only
    // texture.
    static void UploadAlpha(GLuint& texture, int width, int height, const uint8_t* alpha);
    // Uploads the mipmaps of the library texture uploaded as `id` if it can have them and has
    // not got them yet, binding it to the active unit then. Nothing for other textures.
    void MakeLevels(GLuint id);
    // Whether the library texture uploaded as `id` is read by the nearest texel.
    bool Fine(GLuint id) const;
    void Release();

private:
    static void Survey(const Image& image, GlesTexture& out);
    // Mipmap levels 1 and on of the bound texture, halved from `base`.
    static void UploadLevels(const Image& base);

    struct Entry {
        GlesTexture texture;
        uint32_t revision = 0;
        std::string name;
        bool levelsMade = false;
    };

    const TextureLibrary* _library = nullptr;
    std::vector<Entry> _entries;  // by id - 1
    GLuint _white = 0;
};

}  // namespace eng
