// Baking lit balls into the atlas's slots.
#include "engine/backend/gles/GlesBallAtlas.h"

#include <algorithm>

#include "engine/backend/gles/GlesShaders.h"

namespace eng {

// Keeps coloured copies of one ball picture in a square texture of 8 by 8 slots. Init splits the
// picture into shade, highlight and coverage and allocates the texture; Find then looks a colour
// up, bakes it into the least recently used slot if it is absent, and returns the slot's texture
// rectangle. The frame number stamped on a slot protects it from being replaced within that frame.
GlesBallAtlas::~GlesBallAtlas() {
    if (_texture) glDeleteTextures(1, &_texture);
}

void GlesBallAtlas::Init(const Image& picture) {
    _size = picture.width;
    const size_t n = size_t(_size) * size_t(_size);
    _shade.resize(n);
    _white.resize(n);
    _cover.resize(n);
    // Red holds the shade, green the white highlight and alpha the coverage; blue is not read.
    for (size_t i = 0; i < n; ++i) {
        _shade[i] = float(picture.pixels[i * 4]) / 255.0f * kBallTintScale;
        _white[i] = float(picture.pixels[i * 4 + 1]) / 255.0f;
        _cover[i] = float(picture.pixels[i * 4 + 3]);
    }
    _bake.resize(n * 4);
    if (!_texture) glGenTextures(1, &_texture);
    glBindTexture(GL_TEXTURE_2D, _texture);
    const int side = _size * kSlotsPerSide;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The default minifying filter reads mipmaps, and without them the texture would count as
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
}

bool GlesBallAtlas::Find(uint8_t r, uint8_t g, uint8_t b, uint64_t frame, Vec2& uv0, Vec2& uv1) {
    if (!_texture) return false;
    // Uses 24 bits only, so no colour equals the 0xFFFFFFFF of an empty slot.
    const uint32_t key = uint32_t(r) << 16 | uint32_t(g) << 8 | b;
    Slot* slot = nullptr;
    for (Slot& s : _slots)
        if (s.color == key) {
            slot = &s;
            break;
        }
    if (!slot) {
        Slot* oldest = &*std::min_element(_slots.begin(), _slots.end(),
                                          [](const Slot& a, const Slot& c) { return a.used < c.used; });
        // If even the oldest slot was used this frame, all were, and quads already queued may
        // still read them. `frame` must start above 0, the mark of unused slots.
        if (oldest->used == frame) return false;
        slot = oldest;
        slot->color = key;
        // The ball program's sum, worked out per texel: colour × shade + white, capped at 1.
        const float cr = float(r) / 255.0f, cg = float(g) / 255.0f, cb = float(b) / 255.0f;
        for (size_t i = 0; i < _shade.size(); ++i) {
            auto byte = [](float v) { return uint8_t(std::min(v, 1.0f) * 255.0f + 0.5f); };
            _bake[i * 4] = byte(cr * _shade[i] + _white[i]);
            _bake[i * 4 + 1] = byte(cg * _shade[i] + _white[i]);
            _bake[i * 4 + 2] = byte(cb * _shade[i] + _white[i]);
            _bake[i * 4 + 3] = uint8_t(_cover[i]);
        }
        const int index = int(slot - _slots.data());
        glBindTexture(GL_TEXTURE_2D, _texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Slots run row by row: index 10 is column 2, row 1.
        glTexSubImage2D(GL_TEXTURE_2D, 0, (index % kSlotsPerSide) * _size, (index / kSlotsPerSide) * _size,
                        _size, _size, GL_RGBA, GL_UNSIGNED_BYTE, _bake.data());
    }
    slot->used = frame;
    const int index = int(slot - _slots.data());
    const float side = float(_size * kSlotsPerSide);
    // Half a texel in from the slot's border, so filtering never reads the neighbour.
    uv0 = {(float((index % kSlotsPerSide) * _size) + 0.5f) / side,
           (float((index / kSlotsPerSide) * _size) + 0.5f) / side};
    uv1 = {uv0.x + float(_size - 1) / side, uv0.y + float(_size - 1) / side};
    return true;
}

}  // namespace eng
