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
#include <cmath>
#include <cstdint>
#include <string>

namespace eng {

class GlesStampAtlas {
public:
    // Rows of slots for the balls that carry digits, fitted to the largest of them: more than
    // the most such balls of different looks a frame has shown (39). Above them one row of
    // large slots, as many as fit, for the few larger balls (the cannon's base, the hole).
    static constexpr int kColumns = 8;
    static constexpr int kRows = 6;
    static constexpr int kMaxLargeSlots = 8;
    // Slot sides go in steps of kSlotStep texels, up to kMaxSlotSize.
    static constexpr int kMaxSlotSize = 128;
    static constexpr int kSlotStep = 8;

    GlesStampAtlas() = default;
    ~GlesStampAtlas();
    GlesStampAtlas(const GlesStampAtlas&) = delete;
    GlesStampAtlas& operator=(const GlesStampAtlas&) = delete;

    // False when the GL offers no framebuffer to draw into the texture.
    bool Init();
    GLuint TextureId() const { return _texture; }
    GLuint Framebuffer() const { return _framebuffer; }
    // The side of a slot, and of the largest slot there is.
    int SlotSize(int slot) const { return slot < kColumns * kRows ? _slotSize : _largeSize; }
    int LargestSlot() const { return _largeCount ? _largeSize : _slotSize; }
    int Width() const { return kColumns * _slotSize; }
    int Height() const { return kRows * _slotSize + (_largeCount ? _largeSize : 0); }

    // A ball's stamp reaches this many pixels from its middle to each side, and takes a slot
    // this wide, a texel clear of its neighbours.
    static int ReachFor(float diameter) { return int(std::ceil(diameter * 0.5f)) + 1; }
    static int SlotFor(float diameter) { return 2 * ReachFor(diameter) + 2; }
    // Makes the slots at least `slot` texels and the large ones at least `large` (each at most
    // kMaxSlotSize) before a frame's stamps are found; growing them forgets every stamp. False
    // when the GL refused the larger texture (the smaller slots serve on, or none when it
    // refuses those too).
    bool Fit(int slot, int large);

    // The slot of `key`, a stamp that takes `side` texels, for frame `frame`, or -1 when none
    // is free; `fresh` tells that the slot was given to the key now and must be drawn.
    int Find(const std::string& key, int side, uint64_t frame, bool& fresh);
    // A slot's lower left corner in texels.
    int SlotX(int slot) const {
        return slot < kColumns * kRows ? (slot % kColumns) * _slotSize
                                       : (slot - kColumns * kRows) * _largeSize;
    }
    int SlotY(int slot) const {
        return slot < kColumns * kRows ? (slot / kColumns) * _slotSize : kRows * _slotSize;
    }
    // Forgets a slot's key (its drawing was given up).
    void Drop(int slot);

private:
    // The texture in `format` and its framebuffer at the slot size; false (and neither kept)
    // when incomplete.
    bool MakeTarget(GLenum format);

    struct Slot {
        std::string key;
        uint64_t hash = 0;
        uint64_t used = 0;
        bool filled = false;
    };

    GLuint _texture = 0, _framebuffer = 0;
    GLenum _format = 0;
    int _slotSize = kSlotStep * 4;
    int _largeSize = 0, _largeCount = 0;
    std::array<Slot, kColumns * kRows + kMaxLargeSlots> _slots{};
};

}  // namespace eng
