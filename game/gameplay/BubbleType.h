// The twelve bubble values and the look of each. A value is stored as its power of two
// (B_1 = 0 … B_2048 = 11), so doubling is adding one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/math/Rgba.h"

enum class EBubbleType : int32_t {
    B_1 = 0,
    B_2,
    B_4,
    B_8,
    B_16,
    B_32,
    B_64,
    B_128,
    B_256,
    B_512,
    B_1024,
    B_2048,
};

inline constexpr int kBubbleTypeCount = 12;

constexpr int ToNumber(EBubbleType t) {
    return static_cast<int>(t);
}
constexpr EBubbleType FromNumber(int n) {
    return static_cast<EBubbleType>(n);
}

// "1" … "2048" for the twelve values, "ERROR" for any other number.
std::string BubbleTypeToString(EBubbleType type);
// The value named "B_1" … "B_2048", or nothing.
std::optional<EBubbleType> BubbleTypeFromName(std::string_view name);
// "B_1" … "B_2048"; "B_?" outside the range.
std::string BubbleTypeName(EBubbleType type);

// The look of one value; a table of these is indexed by the value's number.
struct ColorTypeInfo {
    EBubbleType type = EBubbleType::B_1;
    eng::Rgba color = eng::Rgba::White();
    float saturation = 1.0f;
    float brightness = 1.0f;
};
