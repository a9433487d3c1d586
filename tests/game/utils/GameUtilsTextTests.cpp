#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/utils/GameUtils.h"

namespace {

using Korvo::Utils::GameUtils;
using Values = std::vector<std::string>;

// Lines hold the number of an enumerator, so the tests rely on the order here: Second is 1 and
// Third is 2.
enum class Kind { First, Second, Third };

TEST(GameUtilsUrl, ParseKeyValueUrlKeepsOnlyTwoPartValues) {
    // Each piece is split at every equals sign, and its value is kept when that gives exactly two
    // parts. "c" gives one part and "d=2=3" gives three, so both keys stay with an empty value.
    // The text before the question mark is dropped.
    auto c = GameUtils::parseKeyValueURL("page?a=1&b=&c&d=2=3");
    ASSERT_EQ(c.Count(), 4u);
    EXPECT_EQ(c.Key(0), "a");
    EXPECT_EQ(c.Key(3), "d");
    EXPECT_EQ(*c.GetValues("a"), Values{"1"});
    EXPECT_EQ(*c.GetValues("b"), Values{""});
    EXPECT_EQ(*c.GetValues("c"), Values{""});
    EXPECT_EQ(*c.GetValues("d"), Values{""});
    EXPECT_EQ(c.GetValues("page"), nullptr);
}

TEST(GameUtilsUrl, RepeatedKeysGatherTheirValues) {
    auto c = GameUtils::parseKeyValueURL("a=1&a=2");
    ASSERT_EQ(c.Count(), 1u);
    EXPECT_EQ(*c.GetValues("a"), (Values{"1", "2"}));
    // Get joins the values with a comma, while GetValues keeps them apart. For an absent key Get
    // gives nullopt and GetValues a null pointer.
    EXPECT_EQ(c.Get("a"), "1,2");
    EXPECT_EQ(c.Get("b"), std::nullopt);
}

TEST(GameUtilsUrl, OnlyTheFirstQuestionMarkSplitsAndNothingIsDecoded) {
    // The second question mark belongs to the key, so that key is "y?a".
    auto c = GameUtils::parseKeyValueURL("x?y?a=1&q=a%20b+c");
    EXPECT_EQ(c.Get("y?a"), "1");
    EXPECT_EQ(c.Get("q"), "a%20b+c");
    EXPECT_EQ(GameUtils::parseKeyValueURL("").Count(), 0u);
    EXPECT_EQ(GameUtils::parseKeyValueURL("page?").Count(), 0u);
    // The empty piece between the two ampersands makes no entry.
    EXPECT_EQ(GameUtils::parseKeyValueURL("a=1&&b=2").Count(), 2u);
}

// A surrogate pair becomes one character, while half a pair becomes U+FFFD. A backslash before a
// code does not protect it: the code is still replaced and the first backslash stays. Codes that
// are too short, or broken by a hyphen, are left as text.
TEST(GameUtilsDecode, ReplacesCharacterCodes) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"caf\\u00e9", "caf\xC3\xA9"},
        {"\\u0041BC", "ABC"},
        {"\\u20AC and \\u20ac", "\xE2\x82\xAC and \xE2\x82\xAC"},
        {"\\ud83d\\ude00!", "\xF0\x9F\x98\x80!"},
        {"\\ud800x", "\xEF\xBF\xBDx"},
        {"\\\\u0041", "\\A"},
        {"\\u12", "\\u12"},
        {"\\u12-4", "\\u12-4"},
        {"no codes", "no codes"},
    };
    for (const Case& c : cases) EXPECT_EQ(GameUtils::decodeEncodedNonAsciiCharacters(c.in), c.out) << c.in;
}

TEST(GameUtilsDecode, NonHexadecimalCodeFailsTheCall) {
    eng::LogCapture cap;
    // G is a letter, so this passes for a code and then fails as hexadecimal, unlike the hyphen in
    // the table above. The whole call gives nullopt, with no partial text.
    EXPECT_EQ(GameUtils::decodeEncodedNonAsciiCharacters("ok \\u12G4"), std::nullopt);
    EXPECT_EQ(cap.Count(eng::LogLevel::Error, "\\u12G4"), 1);
}

TEST(GameUtilsKeyValue, ValueAndListLines) {
    std::vector<std::string> lines;
    // Each call returns its line and also appends it to the list, which is compared as a whole
    // below.
    EXPECT_EQ(GameUtils::addToTextLines(lines, "pos", eng::Vec3(1, 2, 3)), "pos=1|2|3");
    EXPECT_EQ(GameUtils::addToTextLines(lines, "ids", std::vector<int>{1, 2, 3}), "ids=1,2,3");
    EXPECT_EQ(GameUtils::addToTextLines(lines, "rot", eng::Quat(0, 0, 0.5f, 1)), "rot=0|0|0.5|1");
    EXPECT_EQ(GameUtils::addToTextLines(lines, "kind", Kind::Third), "kind=2");
    EXPECT_EQ(GameUtils::addToTextLines(lines, "on", true), "on=True");
    EXPECT_EQ(GameUtils::addToTextLines(lines, "speed", 0.1f), "speed=0.1");
    EXPECT_EQ(GameUtils::addToTextLines(lines, "name", std::string("Ann")), "name=Ann");
    // An empty optional and a null text both leave nothing after the equals sign.
    EXPECT_EQ(GameUtils::addToTextLines(lines, "none", std::optional<int>{}), "none=");
    EXPECT_EQ(GameUtils::addToTextLines(lines, "null", static_cast<const char*>(nullptr)), "null=");
    EXPECT_EQ(lines, (Values{"pos=1|2|3", "ids=1,2,3", "rot=0|0|0.5|1", "kind=2", "on=True", "speed=0.1",
                             "name=Ann", "none=", "null="}));

    EXPECT_EQ(GameUtils::getStringFromList(std::vector<int>{1, 2, 3}), "1,2,3");
    EXPECT_EQ(GameUtils::getStringFromList(std::vector<int>{}), "");
    // Empty leading items leave no comma; later ones do.
    EXPECT_EQ(GameUtils::getStringFromList(Values{"", "", "a", "", "b"}), "a,,b");
    EXPECT_EQ(GameUtils::getStringFromList(std::vector<eng::Vec3>{{1, 2, 3}, {4, 5, 6}}), "1|2|3,4|5|6");
}

TEST(GameUtilsKeyValue, LoadsWhatItWrites) {
    eng::Vec3 v{0.1f, -2.5f, 1e-7f};
    std::vector<std::string> lines;
    std::string line = GameUtils::addToTextLines(lines, "v", v);
    eng::Vec3 back;
    // substr(2) removes "v=", since the loader takes the value without its key. The comparison is
    // exact, so the text must hold enough digits to restore each float.
    EXPECT_TRUE(GameUtils::loadValueFromString(back, std::string_view(line).substr(2), eng::Vec3{}));
    EXPECT_EQ(back, v);

    std::vector<float> list = {1.5f, -0.25f, 3e10f}, listBack;
    EXPECT_TRUE(GameUtils::loadValueFromString(listBack, GameUtils::getStringFromList(list), {}));
    EXPECT_EQ(listBack, list);

    eng::Quat q{0.1f, 0.2f, 0.3f, 0.9f}, qBack;
    EXPECT_TRUE(GameUtils::loadValueFromString(qBack, GameUtils::getStringFromValue(q), eng::Quat{}));
    EXPECT_EQ(qBack, q);

    // The target starts as {9} and the fallback is {5}, so an untouched target and a failed parse
    // would both show. Empty text is a valid empty list, though it is a failure for an int.
    std::vector<int> empty = {7}, emptyBack = {9};
    empty.clear();
    EXPECT_TRUE(GameUtils::loadValueFromString(emptyBack, GameUtils::getStringFromList(empty), {5}));
    EXPECT_TRUE(emptyBack.empty());
}

TEST(GameUtilsKeyValue, LoadValueFromStringTable) {
    // Each row: parse `text` into a value that starts as `start`; on failure it becomes `fallback`.
    struct IntCase {
        std::optional<std::string_view> text;
        bool ok;
        int expected;
    } ints[] = {{"42", true, 42}, {" -3 ", true, -3},        {"abc", false, -1},
                {"", false, -1},  {std::nullopt, false, -1}, {"1.5", false, -1}};
    for (const IntCase& c : ints) {
        // 100 is neither an expected result nor the fallback, so a target that was not written
        // shows up.
        int prop = 100;
        EXPECT_EQ(GameUtils::loadValueFromString(prop, c.text, -1), c.ok) << c.text.value_or("<none>");
        EXPECT_EQ(prop, c.expected) << c.text.value_or("<none>");
    }

    // Exactly three parts are needed, separated by |. Spaces around a part and a leading plus sign
    // are accepted.
    struct VecCase {
        std::string_view text;
        bool ok;
        eng::Vec3 expected;
    } vecs[] = {{"1|2|3", true, {1, 2, 3}},  {" 1.5 | -2 |+3", true, {1.5f, -2, 3}},
                {"1|2", false, {9, 9, 9}},   {"1|2|3|4", false, {9, 9, 9}},
                {"a|b|c", false, {9, 9, 9}}, {"1,2,3", false, {9, 9, 9}}};
    for (const VecCase& c : vecs) {
        eng::Vec3 prop{7, 7, 7};
        EXPECT_EQ(GameUtils::loadValueFromString(prop, c.text, eng::Vec3{9, 9, 9}), c.ok) << c.text;
        EXPECT_EQ(prop, c.expected) << c.text;
    }

    std::vector<int> list = {5};
    EXPECT_TRUE(GameUtils::loadValueFromString(list, "1,2,3", {}));
    EXPECT_EQ(list, (std::vector<int>{1, 2, 3}));
    // One bad item fails the whole list: the fallback replaces it and the 1 already read is not
    // kept.
    EXPECT_FALSE(GameUtils::loadValueFromString(list, "1,x,3", {0}));
    EXPECT_EQ(list, (std::vector<int>{0}));
    // Absent text fails, whereas empty text gave an empty list above.
    EXPECT_FALSE(GameUtils::loadValueFromString(list, std::nullopt, {4, 4}));
    EXPECT_EQ(list, (std::vector<int>{4, 4}));

    Values texts;
    EXPECT_TRUE(GameUtils::loadValueFromString(texts, "a,,b", {}));
    EXPECT_EQ(texts, (Values{"a", "", "b"}));

    Kind kind = Kind::First;
    EXPECT_TRUE(GameUtils::loadValueFromString(kind, "1", Kind::Third));
    EXPECT_EQ(kind, Kind::Second);
    // Text that is not a number fails, and the target takes the fallback.
    EXPECT_FALSE(GameUtils::loadValueFromString(kind, "two", Kind::Third));
    EXPECT_EQ(kind, Kind::Third);

    bool flag = false;
    // The capitalised form is what addToTextLines writes; lower case is read too.
    EXPECT_TRUE(GameUtils::loadValueFromString(flag, "True", false));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(GameUtils::loadValueFromString(flag, "false", true));
    EXPECT_FALSE(flag);
    // The flag is false before this call, so true can come only from the fallback.
    EXPECT_FALSE(GameUtils::loadValueFromString(flag, "yes", true));
    EXPECT_TRUE(flag);

    std::string text;
    EXPECT_TRUE(GameUtils::loadValueFromString(text, "hello world", std::string("x")));
    EXPECT_EQ(text, "hello world");
    float f = 0;
    EXPECT_TRUE(GameUtils::loadValueFromString(f, "2.5", -1.0f));
    EXPECT_EQ(f, 2.5f);
    // A comma is not taken as a decimal point, and the text is not read as far as the 2 either.
    EXPECT_FALSE(GameUtils::loadValueFromString(f, "2,5", -1.0f));
    EXPECT_EQ(f, -1.0f);
}

TEST(GameUtilsKeyValue, GenericParseLeavesThePropertyOnFailure) {
    eng::Vec3 v{1, 1, 1};
    // The first part is readable, but nothing may be stored until all three are.
    EXPECT_FALSE(GameUtils::loadGenericFromString(v, "1|x|3"));
    EXPECT_EQ(v, eng::Vec3(1, 1, 1));
    std::vector<int> list = {1};
    EXPECT_FALSE(GameUtils::loadListFromString(list, "2,oops"));
    // A successful parse replaces the items, so neither the old 1 nor the 2 of the failed text
    // remains.
    EXPECT_TRUE(GameUtils::loadListFromString(list, "7"));
    EXPECT_EQ(list, std::vector<int>{7});
}

}  // namespace
