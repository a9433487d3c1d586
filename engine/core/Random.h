// The game's one seedable random generator. Same seed, same numbers, on every platform:
// the ranges are computed here rather than by the standard distributions, whose results
// differ between standard libraries.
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
}  // namespace Random

}  // namespace eng
