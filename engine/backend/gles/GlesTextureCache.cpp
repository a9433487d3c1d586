// Texture uploads for the GLES2 renderer.
#include "engine/backend/gles/GlesTextureCache.h"

#include <algorithm>

#include "engine/render/TextureLibrary.h"

namespace eng {

namespace {

bool IsPowerOfTwo(int v) {
    return v > 0 && (v & (v - 1)) == 0;
}
int NextPowerOfTwo(int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}

// Bilinear resample; wraps around, as the result is meant to repeat.
Image ResampleRepeating(const Image& src, int w, int h) {
    Image out;
    out.width = w;
    out.height = h;
    out.pixels.resize(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y) {
        float fy = (float(y) + 0.5f) * float(src.height) / float(h) - 0.5f;
        int y0 = int(fy < 0 ? fy - 1 : fy);
        float ty = fy - float(y0);
        for (int x = 0; x < w; ++x) {
            float fx = (float(x) + 0.5f) * float(src.width) / float(w) - 0.5f;
            int x0 = int(fx < 0 ? fx - 1 : fx);
            float tx = fx - float(x0);
            auto at = [&](int xx, int yy, int c) {
                xx = ((xx % src.width) + src.width) % src.width;
                yy = ((yy % src.height) + src.height) % src.height;
                return float(src.pixels[(size_t(yy) * size_t(src.width) + size_t(xx)) * 4 + size_t(c)]);
            };
            for (int c = 0; c < 4; ++c) {
                float top = at(x0, y0, c) * (1 - tx) + at(x0 + 1, y0, c) * tx;
                float bottom = at(x0, y0 + 1, c) * (1 - tx) + at(x0 + 1, y0 + 1, c) * tx;
                out.pixels[(size_t(y) * size_t(w) + size_t(x)) * 4 + size_t(c)] =
                    uint8_t(std::clamp(top * (1 - ty) + bottom * ty + 0.5f, 0.0f, 255.0f));
            }
        }
    }
    return out;
}

}  // namespace

GlesTextureCache::~GlesTextureCache() {
    Release();
}

void GlesTextureCache::Init() {
    if (_white) return;
    Image white(2, 2, Rgba::White());
    Upload(_white, white, TextureWrap::Clamp, false);
}

void GlesTextureCache::Release() {
    for (Entry& e : _entries)
        if (e.texture) glDeleteTextures(1, &e.texture);
    _entries.clear();
    if (_white) glDeleteTextures(1, &_white);
    _white = 0;
    _library = nullptr;
}

void GlesTextureCache::Upload(GLuint& texture, const Image& image, TextureWrap wrap, bool mipmaps) {
    if (!texture) glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const Image* src = &image;
    Image resampled;
    bool pot = IsPowerOfTwo(image.width) && IsPowerOfTwo(image.height);
    if (wrap == TextureWrap::Repeat && !pot) {
        resampled = ResampleRepeating(image, NextPowerOfTwo(image.width), NextPowerOfTwo(image.height));
        src = &resampled;
        pot = true;
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, src->width, src->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 src->pixels.data());
    GLint wrapMode = wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapMode);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapMode);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (mipmaps && pot) {
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
}

GLuint GlesTextureCache::Get(const TextureLibrary* library, TextureId id, bool* opaque) {
    if (!library || !id) return 0;
    // Another world's library: its ids mean other pictures.
    if (library != _library) {
        for (Entry& e : _entries)
            if (e.texture) glDeleteTextures(1, &e.texture);
        _entries.clear();
        _library = library;
    }
    const Texture* t = library->Lookup(id);
    if (!t || !t->image.Valid()) return 0;
    if (_entries.size() < id.value) _entries.resize(id.value);
    Entry& e = _entries[id.value - 1];
    if (!e.texture || e.revision != t->revision || e.width != t->image.width || e.height != t->image.height ||
        e.name != t->name) {
        Upload(e.texture, t->image, t->wrap, true);
        e.revision = t->revision;
        e.width = t->image.width;
        e.height = t->image.height;
        e.name = t->name;
        e.opaque = true;
        for (size_t i = 3; i < t->image.pixels.size() && e.opaque; i += 4)
            e.opaque = t->image.pixels[i] == 255;
    }
    if (opaque) *opaque = e.opaque;
    return e.texture;
}

}  // namespace eng
