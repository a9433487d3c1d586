// The stamp atlas's texture, its framebuffer and its slots.
#include "engine/backend/gles/GlesStampAtlas.h"

#include <GLES2/gl2ext.h>

#include <algorithm>

#include "engine/backend/gles/GlesTarget.h"

namespace eng {

namespace {

uint64_t Hash(const std::string& bytes) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    return h;
}

}  // namespace

GlesStampAtlas::~GlesStampAtlas() {
    DeleteTextureTarget(_texture, _framebuffer);
}

bool GlesStampAtlas::Init() {
    if (_framebuffer) return true;
    // In the GL's own pixel order where it takes one (a software GL reads such texels quicker
    // in every stamp pixel); RGBA everywhere else (WebGL 1), or when it cannot be drawn into.
    return (OffersBgraTextures() && MakeTarget(GL_BGRA_EXT)) || MakeTarget(GL_RGBA);
}

bool GlesStampAtlas::MakeTarget(GLenum format) {
    // Stamps are drawn texel for pixel.
    const bool ok = MakeTextureTarget(format, Width(), Height(), _texture, _framebuffer);
    _format = ok ? format : 0;
    return ok;
}

bool GlesStampAtlas::Fit(int slot, int large) {
    if (!_framebuffer) return false;
    auto fitted = [](int side) {
        return std::min(kMaxSlotSize, (side + kSlotStep - 1) / kSlotStep * kSlotStep);
    };
    const int slotSize = std::max(_slotSize, fitted(slot));
    int largeSize = std::max(_largeSize, fitted(large));
    if (largeSize <= slotSize) largeSize = 0;
    if (slotSize == _slotSize && largeSize == _largeSize) return true;
    const GLenum format = _format;
    const int was = _slotSize, wasLarge = _largeSize, wasCount = _largeCount;
    DeleteTextureTarget(_texture, _framebuffer);
    _slots = {};
    _slotSize = slotSize;
    _largeSize = largeSize;
    _largeCount = largeSize ? std::min(kMaxLargeSlots, Width() / largeSize) : 0;
    if (MakeTarget(format)) return true;
    // Refused: the smaller slots serve on.
    _slotSize = was;
    _largeSize = wasLarge;
    _largeCount = wasCount;
    MakeTarget(format);
    return false;
}

int GlesStampAtlas::Find(const std::string& key, int side, uint64_t frame, bool& fresh) {
    fresh = false;
    if (!_framebuffer || side > LargestSlot()) return -1;
    // A stamp goes to the smallest slots that hold it.
    const bool large = side > _slotSize;
    const auto begin = _slots.begin() + (large ? kColumns * kRows : 0);
    const auto end = large ? begin + _largeCount : _slots.begin() + kColumns * kRows;
    const uint64_t hash = Hash(key);
    for (auto s = begin; s != end; ++s)
        if (s->filled && s->hash == hash && s->key == key) {
            s->used = frame;
            return int(s - _slots.begin());
        }
    Slot& oldest =
        *std::min_element(begin, end, [](const Slot& a, const Slot& b) { return a.used < b.used; });
    if (oldest.filled && oldest.used == frame) return -1;
    oldest.key = key;
    oldest.hash = hash;
    oldest.used = frame;
    oldest.filled = true;
    fresh = true;
    return int(&oldest - _slots.data());
}

void GlesStampAtlas::Drop(int slot) {
    if (slot < 0 || size_t(slot) >= _slots.size()) return;
    _slots[size_t(slot)] = {};
}

}  // namespace eng
