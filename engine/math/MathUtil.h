// Scalar helpers shared by every engine module: clamping, interpolation, angles.
// Header only; depends on the standard library alone.
#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

namespace eng {

inline constexpr float kPi = std::numbers::pi_v<float>;
inline constexpr float kDegToRad = kPi / 180.0f;
inline constexpr float kRadToDeg = 180.0f / kPi;

inline float Clamp(float v, float lo, float hi) {
    return std::min(std::max(v, lo), hi);
}
inline float Clamp01(float v) {
    return Clamp(v, 0.0f, 1.0f);
}
inline int ClampInt(int v, int lo, int hi) {
    return std::min(std::max(v, lo), hi);
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
inline float InverseLerp(float a, float b, float v) {
    return a == b ? 0.0f : Clamp01((v - a) / (b - a));
}
inline float MoveTowards(float cur, float target, float maxDelta) {
    if (std::fabs(target - cur) <= maxDelta) return target;
    return cur + (target > cur ? maxDelta : -maxDelta);
}
// Equality within a few float steps of the larger magnitude.
inline bool Approximately(float a, float b) {
    return std::fabs(a - b) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f);
}
// Wraps an angle in degrees into [-180, 180).
inline float WrapDegrees(float deg) {
    float d = std::fmod(deg + 180.0f, 360.0f);
    if (d < 0) d += 360.0f;
    return d - 180.0f;
}

struct GoldenSectionResult {
    float t;
    bool stopped;  // a probe satisfied `stop`; t is that probe
};
// Golden-section search for the minimum of f, unimodal on [lo, hi]: narrows the interval
// until it is `tolerance` wide or `maxSteps` steps have run, and answers its middle. Each
// step first asks `stop(f(probe))` of its two probes and ends there when one says yes.
template <class F, class Stop>
GoldenSectionResult GoldenSectionSearch(F&& f, float lo, float hi, float tolerance, int maxSteps,
                                        Stop&& stop) {
    constexpr float g = 0.6180339887f;
    float c = hi - g * (hi - lo), d = lo + g * (hi - lo);
    float fc = f(c), fd = f(d);
    for (int i = 0; i < maxSteps && hi - lo > tolerance; ++i) {
        if (stop(fc)) return {c, true};
        if (stop(fd)) return {d, true};
        if (fc < fd) {
            hi = d;
            d = c;
            fd = fc;
            c = hi - g * (hi - lo);
            fc = f(c);
        } else {
            lo = c;
            c = d;
            fc = fd;
            d = lo + g * (hi - lo);
            fd = f(d);
        }
    }
    return {0.5f * (lo + hi), false};
}

}  // namespace eng
