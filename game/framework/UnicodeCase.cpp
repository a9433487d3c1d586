// Case mapping by binary search in the generated table; a small UTF-8 decoder for the first
// code point and an encoder for what it maps to.
#include "game/framework/UnicodeCase.h"

#include <algorithm>
#include <iterator>

namespace bt::unicode {

namespace {

struct CaseMapping {
    char32_t from;
    char32_t to[3];
};

#include "game/framework/UnicodeCaseTable.inc"

template <size_t N>
std::u32string Map(const CaseMapping (&table)[N], char32_t c) {
    auto it = std::lower_bound(std::begin(table), std::end(table), c,
                               [](const CaseMapping& m, char32_t v) { return m.from < v; });
    if (it == std::end(table) || it->from != c) return std::u32string(1, c);
    std::u32string out;
    for (char32_t t : it->to)
        if (t) out += t;
    return out;
}

// The first code point and its length in bytes; 0 bytes for a sequence that is not
// well-formed (overlong, a surrogate, beyond U+10FFFF, cut short).
size_t DecodeFirst(std::string_view s, char32_t& cp) {
    if (s.empty()) return 0;
    const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = b(0);
    size_t n = 0;
    char32_t min = 0;
    if (lead < 0x80) {
        cp = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        n = 2, cp = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        n = 3, cp = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        n = 4, cp = lead & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (s.size() < n) return 0;
    for (size_t i = 1; i < n; ++i) {
        if ((b(i) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return 0;
    return n;
}

void Encode(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::u32string ToUpper(char32_t c) {
    return Map(kUpperCase, c);
}

std::u32string ToLower(char32_t c) {
    return Map(kLowerCase, c);
}

std::string WithFirstLetterCase(std::string_view utf8, bool upper) {
    char32_t first = 0;
    const size_t n = DecodeFirst(utf8, first);
    if (n == 0) return std::string(utf8);
    std::string out;
    out.reserve(utf8.size() + 8);
    for (char32_t c : upper ? ToUpper(first) : ToLower(first)) Encode(c, out);
    out.append(utf8.substr(n));
    return out;
}

const char* TableVersion() {
    return kUnicodeCaseVersion;
}

}  // namespace bt::unicode
