// Decimal text of floating-point numbers, the same on every standard library: parsing with the
// contract of std::from_chars (general format) and printing with that of std::to_chars, which
// not every library has for floating point (libc++ 13, the web toolchain's, has neither).
#pragma once

#include <charconv>
#include <string>

namespace eng {

// Reads a number at `first` as std::from_chars(first, last, value) does: no leading blanks or
// "+", "inf"/"nan" accepted, the rest left unread. A value out of the type's range gives
// std::errc::result_out_of_range and leaves `value` as it was.
std::from_chars_result ParseDecimal(const char* first, const char* last, double& value);
std::from_chars_result ParseDecimal(const char* first, const char* last, float& value);

// The shortest text that reads back as the same value, as std::to_chars(first, last, v) writes
// it: fixed or scientific notation, whichever is shorter (fixed on a tie), e.g. "0.1", "1e+20",
// "-0", "inf", "nan". Integers in fixed notation are written exactly ("123456789012345683968").
std::string ShortestText(double v);
std::string ShortestText(float v);

// `v` in fixed notation with exactly `decimals` digits after the point, correctly rounded
// (std::to_chars with std::chars_format::fixed and a precision).
std::string FixedText(double v, int decimals);

}  // namespace eng
