/*
 * Cuts, joins, counts and reads numbers out of text, keeping no state between calls. Max and Value
 * share one path: Split cuts the text into views, ParseInt reads one part, and a failed read
 * becomes the limit value each returns. Those views point into the caller's text and are used up
 * before the call returns.
 */
#include "game/framework/Strings.h"

#include <limits>
#include <optional>

#include "engine/core/Log.h"
#include "game/framework/UnicodeCase.h"

namespace Korvo::Build {

namespace {

// Compares with six ASCII characters, so no byte of a multi-byte UTF-8 character matches.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

std::optional<int32_t> ParseInt(std::string_view s) {
    s = Trim(s);
    // std::from_chars rejects a leading plus, so one is dropped: "+5" gives 5, "++5" gives
    // nothing.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || s.front() == '+') return std::nullopt;
    int32_t v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be used: "3x" stops at the x and fails, as does the out-of-range
    // "2147483648".
    if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

// Returns one part more than there are delimiters, so at least one, even for empty text; Value
// relies on that for index 0.
std::vector<std::string_view> Split(std::string_view text, char delim) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(delim, start);
        if (at == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

}  // namespace

std::string Strings::Join(const std::stack<std::string>& strings, std::string_view delimeter) {
    std::stack<std::string> copy = strings;
    std::vector<std::string> bottomFirst(copy.size());
    // A stack yields its top first, so filling from the back puts the bottom item at index 0.
    for (size_t i = bottomFirst.size(); i-- > 0;) {
        bottomFirst[i] = std::move(copy.top());
        copy.pop();
    }
    return Join(bottomFirst, delimeter);
}

std::string Strings::ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    // An empty match would never advance start, and the loop would not end.
    if (from.empty()) return text;
    std::string out;
    size_t start = 0;
    // Inserted text is not searched again: "aaa" with "aa" to "a" gives "aa".
    for (size_t at; (at = text.find(from, start)) != std::string::npos; start = at + from.size()) {
        out.append(text, start, at - start);
        out.append(to);
    }
    out.append(text, start, std::string::npos);
    return out;
}

std::string Strings::UppercaseFirst(std::string_view src) {
    return bt::unicode::WithFirstLetterCase(src, true);
}
std::string Strings::LowerCaseFirst(std::string_view src) {
    return bt::unicode::WithFirstLetterCase(src, false);
}

int Strings::CountInstances(std::string_view haystack, std::string_view needle) {
    if (needle.empty()) {
        eng::Log::Error("Strings.CountInstances: the needle is empty");
        return 0;
    }
    int count = 0;
    for (size_t at = haystack.find(needle); at != std::string_view::npos;
         at = haystack.find(needle, at + needle.size()))
        ++count;
    return count;
}

int32_t Strings::Max(std::string_view outOfMax, char delim) {
    std::vector<std::string_view> parts = Split(outOfMax, delim);
    if (parts.size() < 2) {
        eng::Log::Warning("Strings.Max: no '" + std::string(1, delim) + "' in \"" + std::string(outOfMax) +
                          "\"");
        return std::numeric_limits<int32_t>::max();
    }
    // Later parts are ignored: "3/5/7" gives 5.
    return ParseInt(parts[1]).value_or(std::numeric_limits<int32_t>::max());
}

int32_t Strings::Value(std::string_view outOfMax, char delim) {
    return ParseInt(Split(outOfMax, delim)[0]).value_or(std::numeric_limits<int32_t>::min());
}

}  // namespace Korvo::Build
