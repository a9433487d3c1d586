/*
 * Checks the text helpers in Strings by comparing their results with literal expectations, mostly
 * from tables of input and output. Joining and conversion are tried on several container and
 * element types, including a handmade range whose elements are proxies. The remaining tests cover
 * replacement order, first-letter case in UTF-8, counting of occurrences, and reading two numbers
 * around a delimiter. Where a helper also reports bad input, a LogCapture opened in that test
 * counts the message.
 */
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <stack>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "game/framework/Strings.h"

namespace {

using Korvo::Build::Strings;

TEST(Strings, JoinPutsTheDelimiterOnlyBetweenNeighbours) {
    const std::vector<std::string> abc{"a", "b", "c"};
    EXPECT_EQ(Strings::Join(abc, ", "), "a, b, c");
    EXPECT_EQ(Strings::Join(std::vector<std::string>{}, ", "), "");
    EXPECT_EQ(Strings::Join(std::vector<std::string>{"only"}, ", "), "only");
    // The delimiter may come first or last, and as a string or a single character; the result is
    // the same.
    EXPECT_EQ(Strings::Join(", ", abc), "a, b, c");
    EXPECT_EQ(Strings::Join('|', abc), "a|b|c");
    EXPECT_EQ(Strings::Join(std::vector<std::string_view>{"x", "y"}, ""), "xy");
}

TEST(Strings, JoinOfAStackIsBottomFirst) {
    std::stack<std::string> s;
    s.push("a");
    s.push("b");
    // A stack gives access only to its top, yet the result follows the order of pushing: "a" went
    // in first and comes out first.
    EXPECT_EQ(Strings::Join(s, "-"), "a-b");
    EXPECT_EQ(s.size(), 2u);  // the caller's stack is left as it was
    EXPECT_EQ(Strings::Join(std::stack<std::string>{}, "-"), "");
}

TEST(Strings, JoinObjectsAndToStringsUseEachValuesTextForm) {
    EXPECT_EQ(Strings::JoinObjects(std::vector<int>{1, 22, -3}, ","), "1,22,-3");
    // Floats take their short form: std::to_string would give "0.100000" here.
    EXPECT_EQ(Strings::JoinObjects(std::vector<float>{0.1f, 2.5f}, " "), "0.1 2.5");
    EXPECT_EQ(Strings::ToStrings(std::vector<bool>{true, false}),
              (std::vector<std::string>{"true", "false"}));
    EXPECT_EQ(Strings::ToStrings(std::vector<const char*>{"p", "q"}), (std::vector<std::string>{"p", "q"}));
}

// Bits the way some standard libraries hand them out of a std::vector<bool>: the value type is
// bool, the reference a proxy object that converts to bool (and so streams as "1" or "0").
struct BitProxy {
    bool bit;
    operator bool() const { return bit; }
};
struct ProxyBits {
    // Chars rather than bools, because std::vector<bool> has no data() that the iterators could
    // point into. The iterators stay valid only as long as this vector is alive and unchanged.
    std::vector<char> bits;
    struct iterator {
        using value_type = bool;
        using difference_type = std::ptrdiff_t;
        const char* at = nullptr;
        // Returning the proxy by value makes the reference type BitProxy while value_type stays
        // bool, which is the mismatch the test needs.
        BitProxy operator*() const { return {*at != 0}; }
        iterator& operator++() {
            ++at;
            return *this;
        }
        void operator++(int) { ++at; }
        bool operator==(const iterator&) const = default;
    };
    iterator begin() const { return {bits.data()}; }
    iterator end() const { return {bits.data() + bits.size()}; }
};

TEST(Strings, BitsReadTrueOrFalseWhateverTheirReferenceType) {
    // The words must be chosen by value type; going by the reference type would stream the proxy
    // and give "1", "0", "1".
    EXPECT_EQ(Strings::ToStrings(ProxyBits{{1, 0, 1}}), (std::vector<std::string>{"true", "false", "true"}));
    EXPECT_EQ(Strings::JoinObjects(std::vector<bool>{false, true}, ","), "false,true");
}

TEST(Strings, ReplaceAppliesEntriesInTheMapsOrder) {
    // Each entry works on the result of the one before: "ab" becomes "bb" and then "cc". In the
    // reverse order below, "ab" becomes "ac" and then "bc".
    const std::vector<std::pair<std::string, std::string>> aThenB{{"a", "b"}, {"b", "c"}};
    EXPECT_EQ(Strings::Replace("ab", aThenB), "cc");
    const std::vector<std::pair<std::string, std::string>> bThenA{{"b", "c"}, {"a", "b"}};
    EXPECT_EQ(Strings::Replace("ab", bThenA), "bc");
    const std::map<std::string, std::string> tokens{{"{name}", "Ada"}, {"{n}", "3"}};
    EXPECT_EQ(Strings::Replace("{name} has {n}, {n}!", tokens), "Ada has 3, 3!");
    // An empty key is skipped and the text stays as it was.
    const std::vector<std::pair<std::string, std::string>> emptyKey{{"", "x"}};
    EXPECT_EQ(Strings::Replace("ab", emptyKey), "ab");
}

TEST(Strings, FirstLetterCase) {
    // Only the first code point may change, though its replacement can be longer in bytes. The
    // pieces of the "\xC0\xA1" row are separate literals because a hex escape would otherwise take
    // in the following b as another digit.
    const struct {
        const char* in;
        const char* upper;
        const char* lower;
    } rows[] = {
        {"", "", ""},
        {"hello World", "Hello World", "hello World"},
        {"Hello", "Hello", "hello"},
        {"1st", "1st", "1st"},
        {"\xC3\xA9t\xC3\xA9", "\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},  // été / Été
        {"\xC3\x89T\xC3\x89", "\xC3\x89T\xC3\x89", "\xC3\xA9T\xC3\x89"},
        // Beyond Latin-1: Greek, Cyrillic, Armenian, a letter outside the first plane.
        {"αβ", "Αβ", "αβ"},
        {"Ωmega", "Ωmega", "ωmega"},
        {"жук", "Жук", "жук"},
        {"աբ", "Աբ", "աբ"},
        {"𐐨x", "𐐀x", "𐐨x"},
        // Full mappings: one letter becomes two or three code points.
        {"ße", "SSe", "ße"},
        {"İx", "İx", "i̇x"},
        {"ﬁn", "FIn", "ﬁn"},
        // Not a letter, or not UTF-8: unchanged.
        {"☃a", "☃a", "☃a"},
        {"\xC3", "\xC3", "\xC3"},
        {"\xC0\xA1"
         "b",
         "\xC0\xA1"
         "b",
         "\xC0\xA1"
         "b"},
        {"\xED\xA0\x80", "\xED\xA0\x80", "\xED\xA0\x80"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Strings::UppercaseFirst(row.in), row.upper) << row.in;
        EXPECT_EQ(Strings::LowerCaseFirst(row.in), row.lower) << row.in;
    }
    // A default string_view has a null data pointer, so the length has to be checked before a
    // first byte is read.
    EXPECT_EQ(Strings::UppercaseFirst(std::string_view{}), "");
}

TEST(Strings, CountInstancesCountsNonOverlappingOccurrences) {
    const struct {
        const char* haystack;
        const char* needle;
        int count;
    } rows[] = {{"aaaa", "aa", 2}, {"aaa", "aa", 1}, {"abcabc", "bc", 2}, {"abc", "x", 0}, {"", "a", 0}};
    for (const auto& row : rows)
        EXPECT_EQ(Strings::CountInstances(row.haystack, row.needle), row.count) << row.haystack;

    eng::LogCapture log;
    // An empty needle gives 0 and one error instead of a search, which could never move past a
    // match of length zero.
    EXPECT_EQ(Strings::CountInstances("abc", ""), 0);
    EXPECT_EQ(log.Count(eng::LogLevel::Error, "needle is empty"), 1);
}

TEST(Strings, MaxAndValueReadAnOutOfText) {
    // Value reads the part before the delimiter and Max the part after it, up to a second
    // delimiter if there is one. Spaces around a number and a sign are accepted, but a part with
    // other text, such as "5 apples", is unreadable as a whole. An unreadable or overflowing part
    // gives the limit on its own side: INT32_MIN for Value, INT32_MAX for Max.
    const struct {
        const char* text;
        int32_t value, max;
    } rows[] = {
        {"3 / 5", 3, 5},
        {"3/5", 3, 5},
        {"-2/+7", -2, 7},
        {"3/x", 3, INT32_MAX},
        {"y/5", INT32_MIN, 5},
        {"/", INT32_MIN, INT32_MAX},
        {"1/2/3", 1, 2},
        {"99999999999/1", INT32_MIN, 1},
        {"4 /5 apples", 4, INT32_MAX},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Strings::Value(row.text, '/'), row.value) << row.text;
        EXPECT_EQ(Strings::Max(row.text, '/'), row.max) << row.text;
    }
}

TEST(Strings, MaxOfATextWithoutTheDelimiterWarnsAndGivesTheLimit) {
    eng::LogCapture log;
    EXPECT_EQ(Strings::Max("12", '/'), INT32_MAX);
    // Without a delimiter the whole text is the value, and this call adds no second warning to the
    // count below.
    EXPECT_EQ(Strings::Value("12", '/'), 12);
    EXPECT_EQ(log.Count(eng::LogLevel::Warning, "Strings.Max"), 1);
}

}  // namespace
