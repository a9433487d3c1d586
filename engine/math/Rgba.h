// Colour of four floats in 0..1, with HSV conversion for the effect colouring.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace eng {

// Does colour arithmetic on four floats and converts to and from HSV. The operators treat alpha
// like the other channels and do not clamp, so results can leave 0..1. ToHsv leaves alpha out, so
// a round trip must hand it to FromHsv separately.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;

    constexpr Rgba() = default;
    constexpr Rgba(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Rgba&) const = default;
    constexpr Rgba operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Rgba operator+(const Rgba& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Rgba operator*(const Rgba& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }

    static constexpr Rgba White() { return {1, 1, 1, 1}; }
    static constexpr Rgba Black() { return {0, 0, 0, 1}; }
    static constexpr Rgba Clear() { return {0, 0, 0, 0}; }
    static constexpr Rgba FromBytes(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    static Rgba Lerp(const Rgba& x, const Rgba& y, float t) {
        t = std::clamp(t, 0.0f, 1.0f);
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }

    // Hue, saturation and value each in 0..1.
    void ToHsv(float& h, float& s, float& v) const {
        float mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
        v = mx;
        // Black has no largest channel to divide by, so its saturation is 0.
        s = mx > 0 ? d / mx : 0;
        // Greys have no hue; 0 is returned and the divisions by d are skipped.
        if (d <= 0) {
            h = 0;
            return;
        }
        // The largest channel picks the part of the colour circle, counted in sixths. The 6 keeps
        // hues just below red positive: (1, 0, 0.5) gives -0.5 + 6 = 5.5, then 0.9167.
        if (mx == r)
            h = (g - b) / d + (g < b ? 6.0f : 0.0f);
        else if (mx == g)
            h = (b - r) / d + 2.0f;
        else
            h = (r - g) / d + 4.0f;
        h /= 6.0f;
    }
    static Rgba FromHsv(float h, float s, float v, float a = 1) {
        // Hue wraps round: 1.25 and -0.75 both become 0.25.
        h = h - std::floor(h);
        float i = std::floor(h * 6.0f), f = h * 6.0f - i;
        float p = v * (1 - s), q = v * (1 - f * s), t = v * (1 - (1 - f) * s);
        // Hue 0.25 at full s and v gives i = 1 and f = 0.5, so (0.5, 1, 0). A tiny negative hue
        // can round to 1 above; the remainder then turns sector 6 into 0.
        switch (static_cast<int>(i) % 6) {
            case 0:
                return {v, t, p, a};
            case 1:
                return {q, v, p, a};
            case 2:
                return {p, v, t, a};
            case 3:
                return {p, q, v, a};
            case 4:
                return {t, p, v, a};
            default:
                return {v, p, q, a};
        }
    }
};

}  // namespace eng
