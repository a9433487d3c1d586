// Ink, digit size and cue of a bubble's value.
#include "game/gameplay/BubbleLook.h"

#include <algorithm>
#include <cmath>

namespace bt {

namespace {
// The game's font (bold) draws every digit with the same advance; this is that advance over
// the line height (ascent to descent), and the digits' height over the line height.
constexpr float kDigitAdvanceShare = 0.598f;
constexpr float kDigitHeightShare = 0.626f;
// The digits' box must fit a circle this much smaller than the ball, clear of its rim.
constexpr float kInsideShare = 0.84f;
constexpr float kLabelHeightShare = 0.45f;

float Linear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
}  // namespace

eng::Rgba DrawnColor(const ColorTypeInfo& entry) {
    const eng::Rgba c = entry.color;
    if (entry.saturation == 1.0f && entry.brightness == 1.0f) return c;
    float h, s, v;
    c.ToHsv(h, s, v);
    const eng::Rgba out = eng::Rgba::FromHsv(h, std::clamp(s * entry.saturation, 0.0f, 1.0f), v, c.a);
    return {std::min(1.0f, out.r * entry.brightness), std::min(1.0f, out.g * entry.brightness),
            std::min(1.0f, out.b * entry.brightness), c.a};
}

float RelativeLuminance(const eng::Rgba& c) {
    return 0.2126f * Linear(c.r) + 0.7152f * Linear(c.g) + 0.0722f * Linear(c.b);
}

float ContrastRatio(const eng::Rgba& a, const eng::Rgba& b) {
    const float la = RelativeLuminance(a), lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

eng::Rgba ReadableInk(const eng::Rgba& ball) {
    return ContrastRatio(ball, eng::Rgba::White()) >= ContrastRatio(ball, kDarkInk) ? eng::Rgba::White()
                                                                                    : kDarkInk;
}

float LabelHeightShare(size_t digits) {
    const float w = float(std::max<size_t>(digits, 1)) * kDigitAdvanceShare;
    const float fit = kInsideShare / std::sqrt(w * w + kDigitHeightShare * kDigitHeightShare);
    return std::min(kLabelHeightShare, fit);
}

BubbleCue CueFor(EBubbleType type) {
    switch (ToNumber(type) % 3) {
        case 1:
            return BubbleCue::Ring;
        case 2:
            return BubbleCue::Dots;
        default:
            return BubbleCue::None;
    }
}

}  // namespace bt
