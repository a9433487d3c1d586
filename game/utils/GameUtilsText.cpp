// GameUtils: text routines: character-code decoding, URL query parsing and the number parsing
// and printing behind the key-value serialisation.
#include <cctype>

#include "engine/core/Log.h"
#include "engine/core/NumberText.h"
#include "engine/core/Utf8.h"
#include "game/utils/GameUtils.h"

namespace Korvo::Utils {

namespace {

// These routines turn text into values and share no state. Decoding finds an escape with
// IsEscapeAt and reads it with EscapeCode; the number parsers go through TrimNumber to
// ParseFloating, and ParseFloats calls ParseNumber for each part. The single-value parsers leave
// their output untouched on failure, so a caller can preset a default.
bool IsAsciiAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A "\u" and four ASCII letters or digits at `i`.
bool IsEscapeAt(std::string_view s, size_t i) {
    if (i + 6 > s.size() || s[i] != '\\' || s[i + 1] != 'u') return false;
    for (size_t k = i + 2; k < i + 6; ++k)
        if (!IsAsciiAlnum(s[k])) return false;
    return true;
}

// The code of the escape at `i`, or -1 when its four characters are not all hexadecimal.
long EscapeCode(std::string_view s, size_t i) {
    long code = 0;
    for (size_t k = i + 2; k < i + 6; ++k) {
        int h = HexValue(s[k]);
        if (h < 0) return -1;
        // "00e9" runs through 0, 0, 14 and 14 * 16 + 9 = 233.
        code = code * 16 + h;
    }
    return code;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

template <class F>
bool ParseFloating(std::string_view text, F& out) {
    F v{};
    auto [end, ec] = eng::ParseDecimal(text.data(), text.data() + text.size(), v);
    // The number has to use up the whole text: any character left over refuses it, and `out` is
    // not written.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return false;
    out = v;
    return true;
}

}  // namespace

std::optional<std::string> GameUtils::decodeEncodedNonAsciiCharacters(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    size_t i = 0;
    while (i < value.size()) {
        if (!IsEscapeAt(value, i)) {
            // Anything else is copied byte for byte, including a backslash that starts no such
            // escape.
            out += value[i++];
            continue;
        }
        long code = EscapeCode(value, i);
        if (code < 0) {
            eng::Log::Error("GameUtils.decodeEncodedNonAsciiCharacters: \"" +
                            std::string(value.substr(i, 6)) + "\" is not a hexadecimal character code");
            return std::nullopt;
        }
        i += 6;
        // Texts were escaped as UTF-16: a high surrogate followed by a low one is one character.
        if (code >= 0xD800 && code <= 0xDBFF && IsEscapeAt(value, i)) {
            long low = EscapeCode(value, i);
            // A second escape that is no low surrogate is not consumed; the next round handles it
            // by itself, and reports it there if it is not hexadecimal.
            if (low >= 0xDC00 && low <= 0xDFFF) {
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                i += 6;
            }
        }
        eng::Utf8::Append(out, char32_t(code));
    }
    return out;
}

NameValueCollection GameUtils::parseKeyValueURL(std::string_view url_vars) {
    // Text without a "?" is taken as a bare query string.
    if (size_t q = url_vars.find('?'); q != std::string_view::npos) url_vars = url_vars.substr(q + 1);
    NameValueCollection result;
    size_t start = 0;
    // After a trailing "&" `start` equals the size; substr still accepts that and gives an empty
    // piece, and the missing "&" then ends the loop.
    while (start <= url_vars.size()) {
        size_t amp = url_vars.find('&', start);
        std::string_view piece =
            url_vars.substr(start, amp == std::string_view::npos ? url_vars.npos : amp - start);
        // An empty piece ("a=1&&b=2", or nothing after "?") names nothing.
        if (!piece.empty()) {
            size_t eq = piece.find('=');
            // Without "=" `eq` is npos and the whole piece is the key. Both "a" and "a=b=c" give
            // key "a" with an empty value.
            std::string_view key = piece.substr(0, eq);
            std::string_view value;
            // The value counts only when the piece splits into exactly two parts.
            if (eq != std::string_view::npos && piece.find('=', eq + 1) == std::string_view::npos)
                value = piece.substr(eq + 1);
            // A repeated key joins its first entry: "a=1&a=2" makes one entry with two values.
            result.Add(std::string(key), std::string(value));
        }
        if (amp == std::string_view::npos) break;
        start = amp + 1;
    }
    return result;
}

std::string GameUtils::NumberText(float v) {
    return eng::ShortestText(v);
}
std::string GameUtils::NumberText(double v) {
    return eng::ShortestText(v);
}

std::string_view GameUtils::TrimNumber(std::string_view text) {
    text = TrimBlanks(text);
    // "+5" becomes "5" and "+.5" becomes ".5", but "+-5" keeps its plus. The cast is needed
    // because isdigit is undefined for negative char values.
    if (text.size() > 1 && text[0] == '+' &&
        (std::isdigit(static_cast<unsigned char>(text[1])) || text[1] == '.'))
        text.remove_prefix(1);
    return text;
}

bool GameUtils::ParseNumber(std::string_view text, float& out) {
    return ParseFloating(TrimNumber(text), out);
}
bool GameUtils::ParseNumber(std::string_view text, double& out) {
    return ParseFloating(TrimNumber(text), out);
}

bool GameUtils::ParseBool(std::string_view text, bool& out) {
    text = TrimBlanks(text);
    // Only `text` is lowered, so `word` must be given in lower case.
    auto equals = [&](std::string_view word) {
        if (text.size() != word.size()) return false;
        for (size_t i = 0; i < word.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
        return true;
    };
    if (equals("true")) return out = true, true;
    // The comma makes the result true, meaning "recognised", while `out` holds false; returning
    // the assignment alone would signal failure.
    if (equals("false")) return out = false, true;
    return false;
}

bool GameUtils::ParseFloats(std::string_view text, float* out, int count) {
    size_t start = 0;
    for (int k = 0; k < count; ++k) {
        size_t bar = text.find('|', start);
        bool last = k == count - 1;
        // Exactly `count` parts: the last one must not be followed by another "|".
        if (last != (bar == std::string_view::npos)) return false;
        std::string_view piece = text.substr(start, last ? text.npos : bar - start);
        // Parts are stored as they are read: "1|x|3" has already set out[0] when it fails, so
        // `out` counts only when the result is true.
        if (!ParseNumber(piece, out[k])) return false;
        // After the last part `bar` is npos and this wraps to 0, which is harmless because the
        // loop ends.
        start = bar + 1;
    }
    return true;
}

}  // namespace Korvo::Utils
