// UTF-8 decoding and encoding, one code point at a time,
// with malformed bytes reported rather than trusted.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace eng::Utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

// Decodes the code point at `i` and moves `i` past it. A malformed sequence (bad lead byte,
// missing continuation, overlong form, surrogate, beyond U+10FFFF) yields kReplacement, sets
// `valid` false and moves past one byte.
char32_t Next(std::string_view text, size_t& i, bool& valid);

// Appends the UTF-8 form of `cp` (kReplacement for surrogates and values past U+10FFFF).
void Append(std::string& out, char32_t cp);

// `text` with every malformed sequence replaced by U+FFFD.
std::string Sanitize(std::string_view text);

}  // namespace eng::Utf8
