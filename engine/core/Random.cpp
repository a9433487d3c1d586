#include "engine/core/Random.h"

namespace eng::Random {

namespace {
// xoshiro128** seeded through splitmix64: small state, good statistics, fixed output.
struct State {
    uint32_t s[4];
};
enum Stream { kGame, kCosmetic, kParticles, kStreams };
State g_streams[kStreams];
uint64_t g_seed = 0;
bool g_seeded = false;

uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
uint32_t Rotl(uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}

uint32_t NextOf(Stream stream) {
    if (!g_seeded) Seed(0);
    uint32_t* s = g_streams[stream].s;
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

int RangeOf(Stream stream, int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    uint64_t span = uint64_t(int64_t(maxExclusive) - int64_t(minInclusive));
    return int(int64_t(minInclusive) + int64_t((uint64_t(NextOf(stream)) * span) >> 32));
}

float ValueOf(Stream stream) {
    return float(NextOf(stream) >> 8) / float((1u << 24) - 1);
}
}  // namespace

void Seed(uint64_t seed) {
    g_seed = seed;
    // The game's stream from the seed as it always was; the others follow on from the same
    // splitmix sequence, so they never repeat the game's numbers.
    uint64_t x = seed;
    for (State& st : g_streams) {
        uint64_t a = SplitMix(x), b = SplitMix(x);
        st.s[0] = uint32_t(a);
        st.s[1] = uint32_t(a >> 32);
        st.s[2] = uint32_t(b);
        st.s[3] = uint32_t(b >> 32);
    }
    g_seeded = true;
}

uint64_t CurrentSeed() {
    return g_seed;
}

uint32_t Next() {
    return NextOf(kGame);
}
int Range(int minInclusive, int maxExclusive) {
    return RangeOf(kGame, minInclusive, maxExclusive);
}
float Value() {
    return ValueOf(kGame);
}
float Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * Value();
}

namespace Cosmetic {
uint32_t Next() {
    return NextOf(kCosmetic);
}
int Range(int minInclusive, int maxExclusive) {
    return RangeOf(kCosmetic, minInclusive, maxExclusive);
}
float Value() {
    return ValueOf(kCosmetic);
}
float Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * Value();
}
}  // namespace Cosmetic

namespace Particles {
uint32_t Next() {
    return NextOf(kParticles);
}
int Range(int minInclusive, int maxExclusive) {
    return RangeOf(kParticles, minInclusive, maxExclusive);
}
float Value() {
    return ValueOf(kParticles);
}
float Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * Value();
}
}  // namespace Particles

}  // namespace eng::Random
