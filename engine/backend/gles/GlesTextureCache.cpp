// Texture uploads for the GLES2 renderer.
#include "engine/backend/gles/GlesTextureCache.h"

#include <algorithm>
#include <cmath>
#include <vector>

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

// The next smaller mipmap level: each texel the mean of the two by two it covers (of the two,
// once a side is down to one texel).
void HalveInto(const Image& src, Image& out) {
    const int w = std::max(src.width / 2, 1), h = std::max(src.height / 2, 1);
    out.width = w;
    out.height = h;
    out.pixels.resize(size_t(w) * size_t(h) * 4);
    const int sx = src.width > 1 ? 2 : 1, sy = src.height > 1 ? 2 : 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 4; ++k) {
                int sum = 0;
                for (int dy = 0; dy < sy; ++dy)
                    for (int dx = 0; dx < sx; ++dx)
                        sum +=
                            src.pixels[(size_t(y * sy + dy) * size_t(src.width) + size_t(x * sx + dx)) * 4 +
                                       size_t(k)];
                const int n = sx * sy;
                out.pixels[(size_t(y) * size_t(w) + size_t(x)) * 4 + size_t(k)] = uint8_t((sum + n / 2) / n);
            }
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
        if (e.texture.id) glDeleteTextures(1, &e.texture.id);
    _entries.clear();
    if (_white) glDeleteTextures(1, &_white);
    _white = 0;
    _library = nullptr;
}

bool GlesTextureCache::Upload(GLuint& texture, const Image& image, TextureWrap wrap, bool mipmaps,
                              bool fine) {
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
    const GLint filter = fine ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    // Sampled without the mipmaps until a draw shrinks it much (GlesRenderer).
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    if (mipmaps && pot) UploadLevels(*src);
    return mipmaps && pot;
}

void GlesTextureCache::UploadLevels(const Image& base) {
    // Made here rather than by the GL: a software GL compiles shaders for its first
    // glGenerateMipmap, which costs start-up more than the halving itself.
    Image levels[2];
    const Image* from = &base;
    for (int level = 1; from->width > 1 || from->height > 1; ++level) {
        Image& next = levels[level % 2];
        HalveInto(*from, next);
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA, next.width, next.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     next.pixels.data());
        from = &next;
    }
}

void GlesTextureCache::MakeLevels(GLuint id) {
    for (Entry& e : _entries) {
        GlesTexture& g = e.texture;
        if (g.id != id || !g.mipmapped || e.levelsMade) continue;
        // A picture whose pixels were let go is painted again for its levels.
        const TextureId libraryId{uint32_t(&e - _entries.data() + 1)};
        const Image* image = g.image;
        if (!image && _library) {
            const Texture* t = _library->Lookup(libraryId);
            if (t && t->image.Valid() && t->image.width == g.width && t->image.height == g.height)
                image = &t->image;
        }
        if (!image) return;
        glBindTexture(GL_TEXTURE_2D, id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        if (IsPowerOfTwo(image->width) && IsPowerOfTwo(image->height))
            UploadLevels(*image);
        else  // uploaded resampled to powers of two (a repeating picture)
            UploadLevels(
                ResampleRepeating(*image, NextPowerOfTwo(image->width), NextPowerOfTwo(image->height)));
        e.levelsMade = true;
        if (!g.image) _library->ReleasePixels(libraryId);
        return;
    }
}

void GlesTextureCache::UploadAlpha(GLuint& texture, int width, int height, const uint8_t* alpha) {
    const bool fresh = !texture;
    if (fresh) glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Sized afresh each time: the atlas may have grown.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    if (fresh) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    // A band of rows at a time, so the RGBA copy never costs more than a band.
    constexpr int kBandRows = 32;
    std::vector<uint8_t> band(size_t(width) * kBandRows * 4, 255);
    for (int y = 0; y < height; y += kBandRows) {
        const int rows = std::min(kBandRows, height - y);
        const uint8_t* src = alpha + size_t(y) * size_t(width);
        for (size_t i = 0; i < size_t(width) * size_t(rows); ++i) band[i * 4 + 3] = src[i];
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, width, rows, GL_RGBA, GL_UNSIGNED_BYTE, band.data());
    }
}

const GlesTexture* GlesTextureCache::Get(const TextureLibrary* library, TextureId id) {
    if (!library || !id) return nullptr;
    // Another world's library: its ids mean other pictures.
    if (library != _library) {
        for (Entry& e : _entries)
            if (e.texture.id) glDeleteTextures(1, &e.texture.id);
        _entries.clear();
        _library = library;
    }
    // Looked at without painting first: a picture whose pixels were let go is
    // painted again only when its copy here is out of date.
    const Texture* t = library->Peek(id);
    if (!t) return nullptr;
    if (_entries.size() < id.value) _entries.resize(id.value);
    Entry& e = _entries[id.value - 1];
    GlesTexture& g = e.texture;
    if (!g.id || e.revision != t->revision || g.width != t->image.width || g.height != t->image.height ||
        e.name != t->name) {
        t = library->Lookup(id);
        if (!t->image.Valid()) return nullptr;
        // The mipmaps wait for the first draw that shrinks it (MakeLevels): most library
        // pictures (text atlases, panels) are never drawn smaller than they are.
        Upload(g.id, t->image, t->wrap, false, t->fine);
        g.mipmapped =
            t->wrap == TextureWrap::Repeat || (IsPowerOfTwo(t->image.width) && IsPowerOfTwo(t->image.height));
        e.levelsMade = false;
        g.fine = t->fine;
        e.revision = t->revision;
        g.width = t->image.width;
        g.height = t->image.height;
        e.name = t->name;
        Survey(t->image, g);
        // The GL holds it now. Kept: the rows of a picture drawn as bands (it changes along v
        // only), and a picture costly to paint again that may yet need its mipmaps.
        if (t->paint && !g.columnsAlike && (t->cheapToPaint || !g.mipmapped)) library->ReleasePixels(id);
    }
    if (!t->image.Valid() && !t->paint) return nullptr;
    g.image = t->image.Valid() ? &t->image : nullptr;
    return &g;
}

bool GlesTextureCache::Fine(GLuint id) const {
    for (const Entry& e : _entries)
        if (e.texture.id == id) return e.texture.fine;
    return false;
}

void GlesTextureCache::Survey(const Image& image, GlesTexture& out) {
    const uint8_t* px = image.pixels.data();
    const size_t w = size_t(image.width), h = size_t(image.height);
    out.opaque = out.solid = out.columnsAlike = true;
    for (size_t y = 0; y < h; ++y) {
        const uint8_t* row = px + y * w * 4;
        for (size_t x = 0; x < w; ++x) {
            const uint8_t* p = row + x * 4;
            if (p[3] != 255) out.opaque = false;
            if (x > 0 && (p[0] != row[0] || p[1] != row[1] || p[2] != row[2] || p[3] != row[3]))
                out.columnsAlike = false;
            if (p[0] != px[0] || p[1] != px[1] || p[2] != px[2] || p[3] != px[3]) out.solid = false;
        }
    }
    out.solidColor = image.Pixel(0, 0);
    auto rowSolid = [&](size_t y) {
        const uint8_t* row = px + y * w * 4;
        for (size_t x = 1; x < w; ++x)
            for (int k = 0; k < 4; ++k)
                if (row[x * 4 + size_t(k)] != row[size_t(k)]) return false;
        return true;
    };
    out.edgeRowsSolid = h > 0 && rowSolid(0) && rowSolid(h - 1);
    out.edgeRows[0] = image.Pixel(0, 0);
    out.edgeRows[1] = image.Pixel(0, int(h) - 1);
    // The core: grown from the middle texel a side at a time while the new texels match it.
    out.hasCore = false;
    if (w >= 8 && h >= 8) {
        const uint8_t* mid = px + ((h / 2) * w + w / 2) * 4;
        auto same = [&](size_t x, size_t y) {
            const uint8_t* p = px + (y * w + x) * 4;
            return p[0] == mid[0] && p[1] == mid[1] && p[2] == mid[2] && p[3] == mid[3];
        };
        size_t x0 = w / 2, x1 = w / 2, y0 = h / 2, y1 = h / 2;
        for (bool grew = true; grew;) {
            grew = false;
            auto column = [&](size_t x) {
                for (size_t y = y0; y <= y1; ++y)
                    if (!same(x, y)) return false;
                return true;
            };
            auto row = [&](size_t y) {
                for (size_t x = x0; x <= x1; ++x)
                    if (!same(x, y)) return false;
                return true;
            };
            if (x0 > 0 && column(x0 - 1)) --x0, grew = true;
            if (x1 + 1 < w && column(x1 + 1)) ++x1, grew = true;
            if (y0 > 0 && row(y0 - 1)) --y0, grew = true;
            if (y1 + 1 < h && row(y1 + 1)) ++y1, grew = true;
        }
        // A texel in from its border: filtering there reads nothing but the core.
        if (x1 >= x0 + 4 && y1 >= y0 + 4) {
            out.hasCore = true;
            out.coreX0 = int(x0) + 1;
            out.coreX1 = int(x1);
            out.coreY0 = int(y0) + 1;
            out.coreY1 = int(y1);
            out.coreColor = image.Pixel(int(w / 2), int(h / 2));
        }
    }
    out.bendRows.clear();
    if (!out.columnsAlike) return;
    // Greedy: each stretch runs as far as every row in it stays on the line between its ends.
    auto at = [&](size_t y, int c) { return int(px[y * w * 4 + size_t(c)]); };
    size_t start = 0;
    out.bendRows.push_back(0);
    while (start + 1 < h) {
        size_t end = start + 1;
        for (size_t next = end + 1; next < h; ++next) {
            bool straight = true;
            for (size_t y = start + 1; y < next && straight; ++y)
                for (int c = 0; c < 4 && straight; ++c) {
                    float t = float(y - start) / float(next - start);
                    float line = float(at(start, c)) + (float(at(next, c)) - float(at(start, c))) * t;
                    straight = std::fabs(line - float(at(y, c))) <= 1.0f;
                }
            if (!straight) break;
            end = next;
        }
        out.bendRows.push_back(int(end));
        start = end;
    }
}

}  // namespace eng
