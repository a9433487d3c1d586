// Balls ready to draw: a ball together with what lies on it (its marks, its digits), drawn
// once at its size on the screen into a slot of one texture and then drawn as one plain
// textured square, premultiplied. A slot is known by a key, the bytes that describe
// everything drawn into it; slots go to the keys used least recently, and when every slot is
// taken by a key of this frame the caller draws the parts as they are.
//
// Needs a current GL context for every call but Find.
#pragma once

#include <GLES2/gl2.h>

#include <array>
#include <cstdint>
#include <string>

namespace eng {

class GlesStampAtlas {
public:
    static constexpr int kSlotsPerSide = 8;
    static constexpr int kSlotSize = 128;  // texels; a stamp is at most this wide
    static constexpr int kSide = kSlotsPerSide * kSlotSize;

    GlesStampAtlas() = default;
    ~GlesStampAtlas();
    GlesStampAtlas(const GlesStampAtlas&) = delete;
    GlesStampAtlas& operator=(const GlesStampAtlas&) = delete;

    // False when the GL offers no framebuffer to draw into the texture.
    bool Init();
    GLuint TextureId() const { return _texture; }
    GLuint Framebuffer() const { return _framebuffer; }

    // The slot of `key` for frame `frame`, or -1 when none is free; `fresh` tells that the
    // slot was given to the key now and must be drawn.
    int Find(const std::string& key, uint64_t frame, bool& fresh);
    // A slot's lower left corner in texels.
    static int SlotX(int slot) { return (slot % kSlotsPerSide) * kSlotSize; }
    static int SlotY(int slot) { return (slot / kSlotsPerSide) * kSlotSize; }
    // Forgets a slot's key (its drawing was given up).
    void Drop(int slot);

private:
    // The texture in `format` and its framebuffer; false (and neither kept) when incomplete.
    bool MakeTarget(GLenum format);

    struct Slot {
        std::string key;
        uint64_t hash = 0;
        uint64_t used = 0;
        bool filled = false;
    };

    GLuint _texture = 0, _framebuffer = 0;
    std::array<Slot, kSlotsPerSide * kSlotsPerSide> _slots{};
};

}  // namespace eng
