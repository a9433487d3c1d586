// Korvo::Build::BitMaskUtil: tests and edits of 32-bit masks, and the same for flag enums
// (on their 32-bit integer values).
#pragma once

#include <cstdint>
#include <type_traits>

namespace Korvo::Build {

class BitMaskUtil {
public:
    BitMaskUtil() = delete;

    // Every bit of value is set in mask (an empty value always is).
    static constexpr bool MaskContains(int32_t mask, int32_t value) { return (mask & value) == value; }
    static constexpr bool MaskContainsAny(int32_t mask, int32_t value) { return (mask & value) != 0; }
    static constexpr int32_t Add(int32_t mask, int32_t value) { return mask | value; }
    static constexpr int32_t Remove(int32_t mask, int32_t value) { return mask & ~value; }

    template <class T>
    requires std::is_enum_v<T>
    static constexpr bool MaskContains(T mask, T value) { return MaskContains(Bits(mask), Bits(value)); }
    template <class T>
    requires std::is_enum_v<T>
    static constexpr bool MaskContainsAny(T mask, T value) {
        return MaskContainsAny(Bits(mask), Bits(value));
    }
    template <class T>
    requires std::is_enum_v<T>
    static constexpr T Add(T mask, T value) { return static_cast<T>(Add(Bits(mask), Bits(value))); }
    template <class T>
    requires std::is_enum_v<T>
    static constexpr T Remove(T mask, T value) { return static_cast<T>(Remove(Bits(mask), Bits(value))); }

private:
    template <class T>
    static constexpr int32_t Bits(T v) {
        return static_cast<int32_t>(static_cast<std::underlying_type_t<T>>(v));
    }
};

}  // namespace Korvo::Build
