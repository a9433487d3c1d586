#include "engine/core/NumberText.h"

#include <fast_float/fast_float.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace eng {

namespace {

template <class F>
std::from_chars_result Parse(const char* first, const char* last, F& value) {
    F v{};
    auto res = fast_float::from_chars(first, last, v);
    if (res.ec != std::errc()) return {res.ptr, res.ec};
    // The parser gives an infinity or a zero for a number beyond the type's range, where
    // std::from_chars reports the range error.
    const char* p = first;
    if (p != res.ptr && *p == '-') ++p;
    bool digits = p != res.ptr && ((*p >= '0' && *p <= '9') || *p == '.');
    if (digits && std::isinf(v)) return {res.ptr, std::errc::result_out_of_range};
    if (digits && v == 0) {
        for (; p != res.ptr && *p != 'e' && *p != 'E'; ++p)
            if (*p >= '1' && *p <= '9') return {res.ptr, std::errc::result_out_of_range};
    }
    value = v;
    return {res.ptr, res.ec};
}

// A finite, nonzero, positive value's decimal digits (no leading or trailing zeros) and the
// exponent of the first one: value = d.ddd × 10^exponent.
struct Digits {
    std::string digits;
    int exponent = 0;
};

// The correctly rounded `count`-digit decimal of `v` (exact: printf's conversion is).
Digits Rounded(double v, int count) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", count - 1, v);
    Digits d;
    const char* p = buf;
    for (; *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') d.digits += *p;
    d.exponent = std::atoi(p + 1);
    return d;
}

// The next `count`-digit decimal above `d`.
Digits NextUp(Digits d) {
    size_t i = d.digits.size();
    while (i > 0 && d.digits[i - 1] == '9') d.digits[--i] = '0';
    if (i == 0) {
        d.digits.insert(d.digits.begin(), '1');
        d.digits.pop_back();
        ++d.exponent;
    } else {
        ++d.digits[i - 1];
    }
    return d;
}

std::string Scientific(const Digits& d) {
    std::string s(1, d.digits[0]);
    if (d.digits.size() > 1) s += '.' + d.digits.substr(1);
    char exp[16];
    std::snprintf(exp, sizeof exp, "e%c%02d", d.exponent < 0 ? '-' : '+', std::abs(d.exponent));
    return s + exp;
}

template <class F>
bool ReadsBack(const Digits& d, F v) {
    std::string s = Scientific(d);
    F back{};
    auto res = fast_float::from_chars(s.data(), s.data() + s.size(), back);
    return res.ec == std::errc() && back == v;
}

// The fewest digits that read back as `v`, and among those the closest to it.
template <class F>
Digits Shortest(F v) {
    for (int count = 1;; ++count) {
        Digits d = Rounded(double(v), count);
        if (ReadsBack(d, v)) return d;
        // Just above a power of two the gap below is half the gap above: the nearest decimal
        // may fall short below while the next one up still reads back.
        std::string text = Scientific(d);
        double value = 0;
        fast_float::from_chars(text.data(), text.data() + text.size(), value);
        if (value < double(v)) {
            Digits up = NextUp(d);
            if (ReadsBack(up, v)) return up;
        }
    }
}

template <class F>
std::string ShortestOf(F v) {
    if (std::isnan(v)) return std::signbit(v) ? "-nan" : "nan";
    std::string sign = std::signbit(v) ? "-" : "";
    if (std::isinf(v)) return sign + "inf";
    if (v == 0) return sign + "0";
    Digits d = Shortest(std::fabs(v));
    const int n = int(d.digits.size());
    const int e = d.exponent;
    std::string sci = Scientific(d);
    size_t fixedLength = e >= n - 1 ? size_t(e + 1) : e >= 0 ? size_t(n + 1) : size_t(1 - e + n);
    if (sci.size() < fixedLength) return sign + sci;
    if (e >= n - 1) return sign + FixedText(std::fabs(double(v)), 0);  // an integer, exactly
    if (e >= 0) return sign + d.digits.substr(0, size_t(e + 1)) + '.' + d.digits.substr(size_t(e + 1));
    return sign + "0." + std::string(size_t(-e - 1), '0') + d.digits;
}

}  // namespace

std::from_chars_result ParseDecimal(const char* first, const char* last, double& value) {
    return Parse(first, last, value);
}

std::from_chars_result ParseDecimal(const char* first, const char* last, float& value) {
    return Parse(first, last, value);
}

std::string ShortestText(double v) {
    return ShortestOf(v);
}

std::string ShortestText(float v) {
    return ShortestOf(v);
}

std::string FixedText(double v, int decimals) {
    if (decimals < 0) decimals = 0;
    int size = std::snprintf(nullptr, 0, "%.*f", decimals, v);
    std::string s(size_t(size) + 1, '\0');
    std::snprintf(s.data(), s.size(), "%.*f", decimals, v);
    s.pop_back();
    // printf's decimal point follows the locale; this text always has ".".
    if (decimals > 0 && std::isfinite(v)) s[s.size() - size_t(decimals) - 1] = '.';
    return s;
}

}  // namespace eng
