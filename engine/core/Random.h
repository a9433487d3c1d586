// The game's seedable random generators. Same seed, same numbers, on every platform: the
// ranges are computed here rather than by the standard distributions, whose results differ
// between standard libraries.
//
// Three streams, seeded together by Seed(): the game's own (Random::Range, ...), and two for
// what only changes the look, so that a seed plays the same game whether it is drawn or not
// and a recording replays in any mode: Random::Cosmetic for effects decided while the game
// runs (shakes, praise texts, flight paths of celebrations, backdrops), and Random::Particles
// for particle systems, which mostly draw in the draw phase, that headless runs skip.
#pragma once

#include <cstdint>

namespace eng {

namespace Random {
void Seed(uint64_t seed);
uint64_t CurrentSeed();
// Next raw 32-bit value.
uint32_t Next();
// Integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
int Range(int minInclusive, int maxExclusive);
// Float in [minInclusive, maxInclusive].
float Range(float minInclusive, float maxInclusive);
// Float in [0, 1].
float Value();

namespace Cosmetic {
uint32_t Next();
int Range(int minInclusive, int maxExclusive);
float Range(float minInclusive, float maxInclusive);
float Value();
}  // namespace Cosmetic

namespace Particles {
uint32_t Next();
int Range(int minInclusive, int maxExclusive);
float Range(float minInclusive, float maxInclusive);
float Value();
}  // namespace Particles
}  // namespace Random

}  // namespace eng
