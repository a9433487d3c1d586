// Lit balls ready to draw: for each ball colour in use, the ball picture (GlesShaders'
// MakeLitBallImage) worked out in that colour once, in a slot of one texture. A ball then
// costs a pixel no more than any textured rectangle. Slots go to the colours used least
// recently; when every slot is taken by a colour of this frame, the caller falls back to
// the ball program, which lights the picture as it draws.
//
// Needs a current GL context for every call.
#pragma once

#include <GLES2/gl2.h>

#include <array>
#include <cstdint>
#include <vector>

#include "engine/math/Vec2.h"
#include "engine/render/Texture.h"

namespace eng {

class GlesBallAtlas {
public:
    static constexpr int kSlotsPerSide = 8;

    GlesBallAtlas() = default;
    ~GlesBallAtlas();
    GlesBallAtlas(const GlesBallAtlas&) = delete;
    GlesBallAtlas& operator=(const GlesBallAtlas&) = delete;

    // `picture` is the lit ball picture, square.
    void Init(const Image& picture);
    GLuint TextureId() const { return _texture; }

    // The texture rectangle of the ball in colour (r, g, b) for frame `frame`, baking it when
    // needed; false when no slot is free this frame.
    bool Find(uint8_t r, uint8_t g, uint8_t b, uint64_t frame, Vec2& uv0, Vec2& uv1);

private:
    struct Slot {
        uint32_t color = 0xFFFFFFFF;  // 0x00RRGGBB, or none
        uint64_t used = 0;
    };

    GLuint _texture = 0;
    int _size = 0;  // of one slot, in texels
    std::vector<float> _shade, _white, _cover;
    std::array<Slot, kSlotsPerSide * kSlotsPerSide> _slots{};
    std::vector<uint8_t> _bake;
};

}  // namespace eng
