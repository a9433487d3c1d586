// Korvo::Build::Strings: joining, replacing and small parsing helpers for text. Text is UTF-8;
// first-letter case changes use the full Unicode mapping of the first code point
// (bt::unicode), so "ß" upper-cases to "SS"; text that is not UTF-8 is left as it is.
#pragma once

#include <charconv>
#include <cstdint>
#include <ranges>
#include <span>
#include <sstream>
#include <stack>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/NumberText.h"

namespace Korvo::Build {

class Strings {
public:
    Strings() = delete;

    // The items in order with the delimiter between neighbours; empty for no items.
    template <std::ranges::input_range R>
    requires std::is_convertible_v<std::ranges::range_reference_t<R>, std::string_view>
    static std::string Join(const R& strings, std::string_view delimeter) {
        std::string out;
        bool first = true;
        for (const auto& s : strings) {
            if (!first) out += delimeter;
            out += std::string_view(s);
            first = false;
        }
        return out;
    }
    static std::string Join(std::string_view delimeter, std::span<const std::string> strings) {
        return Join(strings, delimeter);
    }
    static std::string Join(char delimeter, std::span<const std::string> strings) {
        return Join(strings, std::string_view(&delimeter, 1));
    }
    // In the order of pushing (bottom first).
    static std::string Join(const std::stack<std::string>& strings, std::string_view delimeter);

    // The text form of each value, joined as above.
    template <std::ranges::input_range R>
    static std::string JoinObjects(const R& objects, std::string_view delimeter) {
        return Join(ToStrings(objects), delimeter);
    }
    template <std::ranges::input_range R>
    static std::vector<std::string> ToStrings(const R& objects) {
        std::vector<std::string> out;
        for (const auto& o : objects) {
            // A std::vector<bool> hands out proxies, which are not bool in every library.
            if constexpr (std::is_same_v<std::ranges::range_value_t<R>, bool>)
                out.push_back(ToText(bool(o)));
            else
                out.push_back(ToText(o));
        }
        return out;
    }

    // For each (old, new) entry in the map's own order, replaces every occurrence of old in the
    // text so far; later entries see what earlier ones made. An empty old text is skipped.
    template <class Map>
    static std::string Replace(std::string text, const Map& with) {
        for (const auto& [from, to] : with) text = ReplaceAll(std::move(text), from, to);
        return text;
    }

    static std::string UppercaseFirst(std::string_view src);
    static std::string LowerCaseFirst(std::string_view src);

    // Non-overlapping occurrences, from left to right. An empty needle logs an error: 0.
    static int CountInstances(std::string_view haystack, std::string_view needle);

    // "3/5" with '/': Max 5, Value 3 (parts trimmed). Unparsable gives INT32_MAX for Max and
    // INT32_MIN for Value; Max of a text without the delimiter logs a warning and gives INT32_MAX.
    static int32_t Max(std::string_view outOfMax, char delim);
    static int32_t Value(std::string_view outOfMax, char delim);

    // The text form of one value (what JoinObjects uses).
    template <class V>
    static std::string ToText(const V& v) {
        if constexpr (std::is_convertible_v<const V&, std::string_view>) {
            return std::string(std::string_view(v));
        } else if constexpr (std::is_same_v<V, bool>) {
            return v ? "true" : "false";
        } else if constexpr (std::is_floating_point_v<V>) {
            return eng::ShortestText(v);
        } else if constexpr (std::is_arithmetic_v<V> && !std::is_same_v<V, char>) {
            char buf[64];
            auto res = std::to_chars(buf, buf + sizeof buf, v);
            return std::string(buf, res.ptr);
        } else {
            std::ostringstream os;
            os << v;
            return os.str();
        }
    }

private:
    static std::string ReplaceAll(std::string text, std::string_view from, std::string_view to);
};

}  // namespace Korvo::Build
