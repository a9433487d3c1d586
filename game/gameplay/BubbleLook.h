// What makes a bubble's value readable for every player: the ink of its digits (dark or white,
// whichever stands out more against the ball), the height of its digits (shrunk for long
// values so that they stay inside the ball), and a second cue besides colour that cycles
// through three marks so that neighbouring values never share one.
#pragma once

#include <cstddef>

#include "engine/math/Rgba.h"
#include "game/gameplay/BubbleType.h"

namespace bt {

// The dark ink of digits on light balls.
inline constexpr eng::Rgba kDarkInk{0.106f, 0.071f, 0.200f, 1.0f};

// The ball's colour as drawn: the entry's colour with its saturation and brightness applied.
eng::Rgba DrawnColor(const ColorTypeInfo& entry);
// WCAG relative luminance and contrast ratio (1 … 21) of two opaque colours.
float RelativeLuminance(const eng::Rgba& c);
float ContrastRatio(const eng::Rgba& a, const eng::Rgba& b);
// White or kDarkInk, whichever contrasts more with `ball`.
eng::Rgba ReadableInk(const eng::Rgba& ball);

// The digits' line height (ascent to descent) as a share of the ball's diameter for a value
// of `digits` characters: 0.45 up to three digits; longer values shrink so that the digits'
// box stays inside the ball with a margin.
float LabelHeightShare(size_t digits);

// The second cue: values cycle plain, ring, dotted ring (1 plain, 2 ring, 4 dots, 8 plain …).
enum class BubbleCue { None, Ring, Dots };
BubbleCue CueFor(EBubbleType type);

}  // namespace bt
