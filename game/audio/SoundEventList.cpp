// Random sound picks without an immediate repeat.
#include "game/audio/SoundEventList.h"

#include "engine/core/Log.h"

namespace korvo {

// Draws sound picks from one shared generator and steers a list away from its previous pick. A
// draw for one list shifts what the others get next.
SoundRandom& SoundRandom::Shared() {
    static SoundRandom rng;
    return rng;
}

void SoundRandom::Seed(uint64_t seed) {
    _state = seed;
}

double SoundRandom::Value() {
    // splitmix64: one step per value, the same on every platform.
    uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return double(z >> 11) * (1.0 / 9007199254740992.0);
}

int SoundRandom::Index(int n) {
    if (n <= 0) return 0;
    int k = int(Value() * n);
    return k < n ? k : n - 1;
}

SoundEventList::SoundEventList(std::vector<SoundClipId> arr) : sounds(std::move(arr)) {
    // Drawn too, so the first pick already avoids one random entry.
    _last_random_picked = SoundRandom::Shared().Index(int(sounds.size()));
}

SoundClipId SoundEventList::getAtRandom() {
    int n = int(sounds.size());
    if (n == 0) {
        eng::Log::Error("ERROR: [SoundManager] SoundEventList is empty; nothing to pick");
        return SoundClipId::MUSIC;
    }
    int k = SoundRandom::Shared().Index(n);
    // A repeat moves to the next entry, wrapping at the end: with three sounds, 2 after 2 becomes
    // 0. A single sound stays at 0 and repeats.
    if (k == _last_random_picked) k = (k + 1) % n;
    _last_random_picked = k;
    return sounds[size_t(k)];
}

}  // namespace korvo
