/*
 * Keeps one process-wide number stream that repeats exactly for a given seed. Seed spreads 64 bits
 * over four state words, Next steps them, and Value and both Ranges draw through Next, so every
 * extra draw shifts all later results.
 */
#include "engine/core/Random.h"

namespace eng::Random {

namespace {
// xoshiro128** seeded through splitmix64: small state, good statistics, fixed output.
struct State {
    uint32_t s[4];
    uint64_t seed;
};
State& S() {
    static State st = [] {
        State x{};
        return x;
    }();
    return st;
}
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
uint32_t Rotl(uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}
bool seeded = false;
}  // namespace

void Seed(uint64_t seed) {
    State& st = S();
    st.seed = seed;
    uint64_t x = seed;
    uint64_t a = SplitMix(x), b = SplitMix(x);
    st.s[0] = uint32_t(a);
    st.s[1] = uint32_t(a >> 32);
    st.s[2] = uint32_t(b);
    st.s[3] = uint32_t(b >> 32);
    seeded = true;
}

uint64_t CurrentSeed() {
    return S().seed;
}

uint32_t Next() {
    // Drawing before any Seed acts as Seed(0), which agrees with the 0 CurrentSeed reports until
    // then.
    if (!seeded) Seed(0);
    uint32_t* s = S().s;
    uint32_t result = Rotl(s[1] * 5, 7) * 9;
    uint32_t t = s[1] << 9;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 11);
    return result;
}

int Range(int minInclusive, int maxExclusive) {
    // An empty range returns its minimum without drawing, so the stream does not advance.
    if (maxExclusive <= minInclusive) return minInclusive;
    uint64_t span = uint64_t(int64_t(maxExclusive) - int64_t(minInclusive));
    // Scales the draw by its high bits: for Range(1, 7) the span is 6, and a draw of 0x80000000
    // gives 3, hence 4.
    return int(int64_t(minInclusive) + int64_t((uint64_t(Next()) * span) >> 32));
}

float Value() {
    // 24 bits fit a float exactly; dividing by 16777215 makes both 0 and 1 reachable.
    return float(Next() >> 8) / float((1u << 24) - 1);
}

float Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * Value();
}

}  // namespace eng::Random
