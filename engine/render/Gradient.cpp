// Gradient evaluation: piecewise linear between sorted keys.
#include "engine/render/Gradient.h"

#include <algorithm>

#include "engine/math/MathUtil.h"

namespace eng {

Gradient::Gradient() {
    SetKeys({}, {});
}

Gradient::Gradient(std::initializer_list<GradientColorKey> colors,
                   std::initializer_list<GradientAlphaKey> alphas) {
    SetKeys(std::span<const GradientColorKey>(colors.begin(), colors.size()),
            std::span<const GradientAlphaKey>(alphas.begin(), alphas.size()));
}

// The limit applies in the order given, before sorting: a ninth key is dropped even if its time is
// the earliest.
void Gradient::SetKeys(std::span<const GradientColorKey> colors, std::span<const GradientAlphaKey> alphas) {
    _colorCount = int(std::min(colors.size(), size_t(kMaxKeys)));
    _alphaCount = int(std::min(alphas.size(), size_t(kMaxKeys)));
    for (int i = 0; i < _colorCount; ++i) {
        _colors[size_t(i)] = colors[size_t(i)];
        _colors[size_t(i)].time = Clamp01(_colors[size_t(i)].time);
    }
    for (int i = 0; i < _alphaCount; ++i) {
        _alphas[size_t(i)] = alphas[size_t(i)];
        _alphas[size_t(i)].time = Clamp01(_alphas[size_t(i)].time);
    }
    // Sample reads the front and back keys unchecked, so each list must hold at least one key.
    if (_colorCount == 0) {
        _colors[0] = {Rgba::White(), 0};
        _colorCount = 1;
    }
    if (_alphaCount == 0) {
        _alphas[0] = {1, 0};
        _alphaCount = 1;
    }
    // Only the filled part is sorted, so unused slots do not mix in. Stability keeps keys with
    // equal times in the order given, which decides the direction of a hard step.
    std::stable_sort(_colors.begin(), _colors.begin() + _colorCount,
                     [](const GradientColorKey& a, const GradientColorKey& b) { return a.time < b.time; });
    std::stable_sort(_alphas.begin(), _alphas.begin() + _alphaCount,
                     [](const GradientAlphaKey& a, const GradientAlphaKey& b) { return a.time < b.time; });
}

Gradient Gradient::TwoColors(const Rgba& start, const Rgba& end, float startAlpha, float endAlpha,
                             float startTime, float endTime) {
    return Gradient({{start, startTime}, {end, endTime}}, {{startAlpha, 0}, {endAlpha, 1}});
}

namespace {

// Needs non-empty keys sorted by time. With keys at 0.2 and 0.6, t = 0.3 gives f = 0.25, a quarter
// of the way. Where two keys share time 0.5, t = 0.5 reads the first, and anything just above
// blends onward from the second.
template <class Key, class Value, class Get>
Value Sample(std::span<const Key> keys, float t, Get get) {
    if (t <= keys.front().time) return get(keys.front());
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].time) {
            const Key& a = keys[i - 1];
            const Key& b = keys[i];
            float span = b.time - a.time;
            float f = span > 0 ? (t - a.time) / span : 1.0f;
            return get(a) + (get(b) - get(a)) * f;
        }
    }
    return get(keys.back());
}

// Carries just the arithmetic Sample needs, without alpha, so a colour key's own alpha cannot
// reach the result.
struct Rgb {
    float r, g, b;
    Rgb operator+(const Rgb& o) const { return {r + o.r, g + o.g, b + o.b}; }
    Rgb operator-(const Rgb& o) const { return {r - o.r, g - o.g, b - o.b}; }
    Rgb operator*(float s) const { return {r * s, g * s, b * s}; }
};

}  // namespace

Rgba Gradient::Evaluate(float time) const {
    float t = Clamp01(time);
    Rgb c = Sample<GradientColorKey, Rgb>(ColorKeys(), t, [](const GradientColorKey& k) {
        return Rgb{k.color.r, k.color.g, k.color.b};
    });
    float a =
        Sample<GradientAlphaKey, float>(AlphaKeys(), t, [](const GradientAlphaKey& k) { return k.alpha; });
    return {c.r, c.g, c.b, a};
}

}  // namespace eng
