// UTF-8 decoding and encoding (see Utf8.h).
#include "engine/core/Utf8.h"

namespace eng::Utf8 {

// Decodes by the lead byte's high bits, which give the number of continuation bytes, and folds six
// bits from each into the result. E2 82 AC starts with cp = 2, becomes 0x82, then 0x20AC. The
// caller must keep `i` below text.size(), since the lead byte is read before any length check.
char32_t Next(std::string_view text, size_t& i, bool& valid) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    if (lead < 0x80) {
        ++i;
        valid = true;
        return lead;
    }
    int extra;
    char32_t cp;
    char32_t minimum;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07, minimum = 0x10000;
    } else {
        ++i;
        valid = false;
        return kReplacement;
    }
    // The last byte needed sits at i + extra, so that index must lie inside the text: with two
    // bytes left, a three-byte lead fails here before anything past the end is read.
    if (i + size_t(extra) >= text.size()) {
        ++i;
        valid = false;
        return kReplacement;
    }
    for (int k = 1; k <= extra; ++k) {
        unsigned char c = byte(i + size_t(k));
        if ((c & 0xC0) != 0x80) {
            // Moving one byte, not the whole expected length, lets the byte that broke the
            // sequence be decoded on its own: E2 41 gives a replacement, then 'A'.
            ++i;
            valid = false;
            return kReplacement;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    // `minimum` catches overlong forms: C0 80 decodes to 0, below the 0x80 that a two-byte form
    // must reach.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        valid = false;
        return kReplacement;
    }
    i += size_t(extra) + 1;
    valid = true;
    return cp;
}

void Append(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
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

std::string Sanitize(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        size_t start = i;
        bool valid = true;
        char32_t cp = Next(text, i, valid);
        // The flag decides, not the value, because a well-formed U+FFFD in the text also decodes
        // to kReplacement.
        if (valid)
            out.append(text.substr(start, i - start));
        else
            Append(out, cp);
    }
    return out;
}

}  // namespace eng::Utf8
