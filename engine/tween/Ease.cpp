// The easing formulas, each written for t in 0..1 with the usual constants: Back overshoots by
// 1.70158 (1.525 times that for in-out), Elastic swings with a period of 0.3 (0.45 for in-out).
#include "engine/tween/Ease.h"

#include <array>
#include <cmath>

#include "engine/math/MathUtil.h"

namespace eng {

namespace {

// Turns linear progress and an Ease value into the eased progress a tween applies between its
// start and end values. Evaluate first brings its input into range, then computes the formula its
// switch selects; the power families share the Poly helpers and the bounce family shares
// BounceOut. EaseName and ParseEase convert between enumerator and text by position in kNames. No
// state is kept, so a result depends on the arguments alone.
constexpr float kBack = 1.70158f;
constexpr float kBackInOut = kBack * 1.525f;
constexpr float kElasticStep = 2 * kPi / 3;          // 2π / (period 0.3 × 10)
constexpr float kElasticStepInOut = 2 * kPi / 4.5f;  // 2π / (period 0.45 × 10)

float Pow(float t, int n) {
    float r = 1;
    for (int i = 0; i < n; ++i) r *= t;
    return r;
}
float PolyIn(float t, int n) {
    return Pow(t, n);
}
// The in-curve turned by half a turn: time and value both run backwards from 1.
float PolyOut(float t, int n) {
    return 1 - Pow(1 - t, n);
}
// The factor 2^(n-1) makes both halves meet at 0.5. For n = 2, t = 0.25 gives 2 * 0.0625 = 0.125,
// and t = 0.75 gives 1 - 0.25 / 2 = 0.875.
float PolyInOut(float t, int n) {
    return t < 0.5f ? Pow(2.0f, n - 1) * Pow(t, n) : 1 - Pow(-2 * t + 2, n) / 2;
}

// Four parabolas of one steepness. Since n is d squared, each reaches 1 where the next begins: the
// first gives 1 at t = 1 / d, and the second starts there with 0.25 + 0.75. The added constants
// are the low points of the later hops.
float BounceOut(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Must stay in the order of the enum, since the index is the enumerator's value; the assertion
// below checks only the count.
constexpr std::array<std::string_view, 31> kNames = {
    "Linear",    "InSine",     "OutSine",     "InOutSine", "InQuad",    "OutQuad",    "InOutQuad",
    "InCubic",   "OutCubic",   "InOutCubic",  "InQuart",   "OutQuart",  "InOutQuart", "InQuint",
    "OutQuint",  "InOutQuint", "InExpo",      "OutExpo",   "InOutExpo", "InCirc",     "OutCirc",
    "InOutCirc", "InBack",     "OutBack",     "InOutBack", "InElastic", "OutElastic", "InOutElastic",
    "InBounce",  "OutBounce",  "InOutBounce",
};
static_assert(kNames.size() == size_t(Ease::InOutBounce) + 1, "every ease needs a name");

}  // namespace

float Evaluate(Ease ease, float t) {
    // NaN becomes 0 here instead of spreading into the tweened values, and the clamp keeps the
    // square roots of the Circ curves from going negative.
    t = std::isnan(t) ? 0.0f : Clamp01(t);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine:
            return std::sin(t * kPi / 2);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InQuad:
            return PolyIn(t, 2);
        case Ease::OutQuad:
            return PolyOut(t, 2);
        case Ease::InOutQuad:
            return PolyInOut(t, 2);
        case Ease::InCubic:
            return PolyIn(t, 3);
        case Ease::OutCubic:
            return PolyOut(t, 3);
        case Ease::InOutCubic:
            return PolyInOut(t, 3);
        case Ease::InQuart:
            return PolyIn(t, 4);
        case Ease::OutQuart:
            return PolyOut(t, 4);
        case Ease::InOutQuart:
            return PolyInOut(t, 4);
        case Ease::InQuint:
            return PolyIn(t, 5);
        case Ease::OutQuint:
            return PolyOut(t, 5);
        case Ease::InOutQuint:
            return PolyInOut(t, 5);
        // Expo only approaches its ends, so they are pinned.
        case Ease::InExpo:
            return t == 0 ? 0 : std::exp2(10 * t - 10);
        case Ease::OutExpo:
            return t == 1 ? 1 : 1 - std::exp2(-10 * t);
        case Ease::InOutExpo:
            if (t == 0 || t == 1) return t;
            return t < 0.5f ? std::exp2(20 * t - 10) / 2 : (2 - std::exp2(-20 * t + 10)) / 2;
        case Ease::InCirc:
            return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc:
            return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::InOutCirc:
            return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                            : (std::sqrt(1 - (-2 * t + 2) * (-2 * t + 2)) + 1) / 2;
        case Ease::InBack:
            return (kBack + 1) * t * t * t - kBack * t * t;
        case Ease::OutBack: {
            // Counts from the end, so u runs from -1 to 0. At t = 0.5 the result is about 1.088,
            // past the target before settling back.
            float u = t - 1;
            return 1 + (kBack + 1) * u * u * u + kBack * u * u;
        }
        case Ease::InOutBack: {
            float u = 2 * t;
            if (t < 0.5f) return u * u * ((kBackInOut + 1) * u - kBackInOut) / 2;
            // Shifts u to -1..0 for the second half; at t = 0.5 both branches give 0.5.
            u -= 2;
            return (u * u * ((kBackInOut + 1) * u + kBackInOut) + 2) / 2;
        }
        case Ease::InElastic:
            if (t == 0 || t == 1) return t;
            return -std::exp2(10 * t - 10) * std::sin((t * 10 - 10.75f) * kElasticStep);
        case Ease::OutElastic:
            if (t == 0 || t == 1) return t;
            return std::exp2(-10 * t) * std::sin((t * 10 - 0.75f) * kElasticStep) + 1;
        case Ease::InOutElastic:
            if (t == 0 || t == 1) return t;
            // At t = 0.5 the sine's argument is -1.125 * 2π / 4.5 = -π / 2, so both halves meet at
            // 0.5.
            return t < 0.5f
                       ? -(std::exp2(20 * t - 10) * std::sin((20 * t - 11.125f) * kElasticStepInOut)) / 2
                       : std::exp2(-20 * t + 10) * std::sin((20 * t - 11.125f) * kElasticStepInOut) / 2 + 1;
        case Ease::InBounce:
            return 1 - BounceOut(1 - t);
        case Ease::OutBounce:
            return BounceOut(t);
        case Ease::InOutBounce:
            // Each half runs a whole bounce at double speed and half height, the first one
            // mirrored.
            return t < 0.5f ? (1 - BounceOut(1 - 2 * t)) / 2 : (1 + BounceOut(2 * t - 1)) / 2;
    }
    // Reached only by a value that is no enumerator, which then eases linearly, in line with the
    // fallback in EaseName.
    return t;
}

std::string_view EaseName(Ease ease) {
    size_t i = size_t(ease);
    // A negative value wraps to a huge size_t, so this one comparison covers both ends.
    return i < kNames.size() ? kNames[i] : std::string_view("Linear");
}

bool ParseEase(std::string_view name, Ease& out) {
    // The match is exact, including case.
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) {
            out = Ease(i);
            return true;
        }
    return false;
}

}  // namespace eng
