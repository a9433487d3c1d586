// A colour gradient over 0..1: colour keys (r, g, b) and alpha keys, each blended linearly
// between neighbouring keys and held at the end keys outside them. Particle systems read it
// over a particle's life. Keys live in fixed arrays, so copying or evaluating never allocates.
#pragma once

#include <array>
#include <initializer_list>
#include <span>

#include "engine/math/Rgba.h"

namespace eng {

struct GradientColorKey {
    Rgba color;  // only r, g and b are used
    float time = 0;
};

struct GradientAlphaKey {
    float alpha = 1;
    float time = 0;
};

class Gradient {
public:
    static constexpr int kMaxKeys = 8;

    // White and opaque throughout.
    Gradient();
    Gradient(std::initializer_list<GradientColorKey> colors, std::initializer_list<GradientAlphaKey> alphas);

    // Keys beyond kMaxKeys are dropped; times are clamped to 0..1 and the keys sorted by time.
    // An empty list stands for white (colours) or opaque (alphas).
    void SetKeys(std::span<const GradientColorKey> colors, std::span<const GradientAlphaKey> alphas);

    // Two colour keys at startTime and endTime, two alpha keys at 0 and 1.
    static Gradient TwoColors(const Rgba& start, const Rgba& end, float startAlpha, float endAlpha,
                              float startTime = 0, float endTime = 1);

    Rgba Evaluate(float time) const;

    std::span<const GradientColorKey> ColorKeys() const { return {_colors.data(), size_t(_colorCount)}; }
    std::span<const GradientAlphaKey> AlphaKeys() const { return {_alphas.data(), size_t(_alphaCount)}; }

private:
    std::array<GradientColorKey, kMaxKeys> _colors{};
    std::array<GradientAlphaKey, kMaxKeys> _alphas{};
    int _colorCount = 0;
    int _alphaCount = 0;
};

}  // namespace eng
