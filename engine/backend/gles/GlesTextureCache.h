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

class GlesTextureCache {
public:
    GlesTextureCache() = default;
    ~GlesTextureCache();
    GlesTextureCache(const GlesTextureCache&) = delete;
    GlesTextureCache& operator=(const GlesTextureCache&) = delete;

    // Creates the plain white texture that untextured items sample.
    void Init();
    GLuint White() const { return _white; }
    // The GL texture of `id`, or 0 when the library has no such texture. `opaque`, when
    // given, tells whether every texel of it is fully opaque.
    GLuint Get(const TextureLibrary* library, TextureId id, bool* opaque = nullptr);
    // Uploads an image the renderer owns (the font atlas) into `texture` (created when 0).
    static void Upload(GLuint& texture, const Image& image, TextureWrap wrap, bool mipmaps);
    void Release();

private:
    struct Entry {
        GLuint texture = 0;
        uint32_t revision = 0;
        int width = 0, height = 0;
        bool opaque = false;
        std::string name;
    };

    const TextureLibrary* _library = nullptr;
    std::vector<Entry> _entries;  // by id - 1
    GLuint _white = 0;
};

}  // namespace eng
