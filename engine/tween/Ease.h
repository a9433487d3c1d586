// Easing functions: linear, and the classic in, out and in-out curves of ten families.
// Evaluate maps a linear progress t in 0..1 to an eased progress; Back and Elastic leave 0..1
// on the way, every ease starts at 0 and ends at 1. Header of the tween module; math only.
#pragma once

#include <string_view>

namespace eng {

// clang-format off
enum class Ease {
    Linear,
    InSine,    OutSine,    InOutSine,
    InQuad,    OutQuad,    InOutQuad,
    InCubic,   OutCubic,   InOutCubic,
    InQuart,   OutQuart,   InOutQuart,
    InQuint,   OutQuint,   InOutQuint,
    InExpo,    OutExpo,    InOutExpo,
    InCirc,    OutCirc,    InOutCirc,
    InBack,    OutBack,    InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce,  OutBounce,  InOutBounce,
};
// clang-format on

// What a tween uses when nothing else is said.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// Eased progress at `t`; t is clamped to 0..1 first.
float Evaluate(Ease ease, float t);

// The enumerator's name ("InOutBounce"), for logs and content files.
std::string_view EaseName(Ease ease);
// Reads a name written by EaseName; false (and `out` untouched) when it is unknown.
bool ParseEase(std::string_view name, Ease& out);

}  // namespace eng
