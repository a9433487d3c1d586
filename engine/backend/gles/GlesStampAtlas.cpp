// The stamp atlas's texture, its framebuffer and its slots.
#include "engine/backend/gles/GlesStampAtlas.h"

#include <algorithm>

namespace eng {

namespace {

uint64_t Hash(const std::string& bytes) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    return h;
}

}  // namespace

GlesStampAtlas::~GlesStampAtlas() {
    if (_framebuffer) glDeleteFramebuffers(1, &_framebuffer);
    if (_texture) glDeleteTextures(1, &_texture);
}

bool GlesStampAtlas::Init() {
    if (_framebuffer) return true;
    glGenTextures(1, &_texture);
    glBindTexture(GL_TEXTURE_2D, _texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSide, kSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Stamps are drawn texel for pixel: the nearest texel is the picture, at half the cost of
    // filtering four.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glGenFramebuffers(1, &_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _texture, 0);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
        glDeleteFramebuffers(1, &_framebuffer);
        glDeleteTextures(1, &_texture);
        _framebuffer = _texture = 0;
    }
    return ok;
}

int GlesStampAtlas::Find(const std::string& key, uint64_t frame, bool& fresh) {
    fresh = false;
    if (!_framebuffer) return -1;
    const uint64_t hash = Hash(key);
    for (Slot& s : _slots)
        if (s.filled && s.hash == hash && s.key == key) {
            s.used = frame;
            return int(&s - _slots.data());
        }
    Slot& oldest = *std::min_element(_slots.begin(), _slots.end(),
                                     [](const Slot& a, const Slot& b) { return a.used < b.used; });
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
