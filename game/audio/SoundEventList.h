// SoundEventList: a list of sound ids picked at random without the same pick twice in a row
// (so a two-sound list alternates). All lists share one generator, SoundRandom::Shared(),
// which starts from a fixed seed: sound picks repeat from run to run and never draw from the
// game's own random numbers, so they cannot change how a level plays.
#pragma once

#include <cstdint>
#include <vector>

#include "game/audio/SoundClipId.h"

namespace korvo {

class SoundRandom {
public:
    static constexpr uint64_t kDefaultSeed = 0x5EED50D5ull;

    static SoundRandom& Shared();
    void Seed(uint64_t seed);
    // Uniform in [0, 1).
    double Value();
    // ⌊Value() × n⌋, 0 when n ≤ 0.
    int Index(int n);

private:
    uint64_t _state = kDefaultSeed;
};

class SoundEventList {
public:
    explicit SoundEventList(std::vector<SoundClipId> arr);

    // An empty list logs an error and gives MUSIC.
    SoundClipId getAtRandom();

    std::vector<SoundClipId> sounds;
    int _last_random_picked = 0;
};

}  // namespace korvo
