/*
 * Builds a value's text by shifting 1 left by its number, so number 3 gives "8" and "B_8", and
 * reads a name back by comparing it with each of those names.
 */
#include "game/gameplay/BubbleType.h"

std::string BubbleTypeToString(EBubbleType type) {
    int n = ToNumber(type);
    if (n < 0 || n >= kBubbleTypeCount) return "ERROR";
    return std::to_string(1 << n);
}

std::string BubbleTypeName(EBubbleType type) {
    int n = ToNumber(type);
    if (n < 0 || n >= kBubbleTypeCount) return "B_?";
    return "B_" + std::to_string(1 << n);
}

std::optional<EBubbleType> BubbleTypeFromName(std::string_view name) {
    for (int n = 0; n < kBubbleTypeCount; ++n)
        if (name == BubbleTypeName(FromNumber(n))) return FromNumber(n);
    return std::nullopt;
}
