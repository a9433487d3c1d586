// Case mapping by binary search in the generated table.
#include "game/framework/UnicodeCase.h"

#include <algorithm>
#include <iterator>

#include "engine/core/Utf8.h"

namespace bt::unicode {

namespace {

// One code point and its mapping of up to three; unused slots are zero.
struct CaseMapping {
    char32_t from;
    char32_t to[3];
};

#include "game/framework/UnicodeCaseTable.inc"

// The table must be sorted by from for the binary search. A code point without an entry maps to
// itself.
template <size_t N>
std::u32string Map(const CaseMapping (&table)[N], char32_t c) {
    auto it = std::lower_bound(std::begin(table), std::end(table), c,
                               [](const CaseMapping& m, char32_t v) { return m.from < v; });
    if (it == std::end(table) || it->from != c) return std::u32string(1, c);
    std::u32string out;
    // Skipping zero slots lets one mapping yield one, two or three code points.
    for (char32_t t : it->to)
        if (t) out += t;
    return out;
}

}  // namespace

std::u32string ToUpper(char32_t c) {
    return Map(kUpperCase, c);
}

std::u32string ToLower(char32_t c) {
    return Map(kLowerCase, c);
}

// Next moves n past the first code point, and the bytes from there on are copied unchanged.
// Validity is checked for that first code point only.
std::string WithFirstLetterCase(std::string_view utf8, bool upper) {
    if (utf8.empty()) return std::string(utf8);
    size_t n = 0;
    bool valid = false;
    const char32_t first = eng::Utf8::Next(utf8, n, valid);
    if (!valid) return std::string(utf8);
    std::string out;
    out.reserve(utf8.size() + 8);
    for (char32_t c : upper ? ToUpper(first) : ToLower(first)) eng::Utf8::Append(out, c);
    out.append(utf8.substr(n));
    return out;
}

const char* TableVersion() {
    return kUnicodeCaseVersion;
}

}  // namespace bt::unicode
