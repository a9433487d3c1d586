/*
 * Checks the small conversions of GameUtils: numbers, durations and sizes to text, text to
 * integers, colours, Unix time, byte and list copies, and searches in the scene. Most tests walk a
 * table of inputs and expected results, with rows placed at rounding, overflow and sign limits.
 * The rounding rule differs between functions, some taking halves to even and others away from
 * zero, so the expected texts cannot be carried from one to another. The scene tests build a World
 * first, since the searches run over its objects.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/utils/GameUtils.h"

namespace {

using Korvo::Utils::GameUtils;

// A quarter is exact in binary, so 0.25 is a true half and goes to the even 0.2. 0.35f is stored
// just below 0.35, but ten times it rounds to 3.5 in float, whose even neighbour is 4. Two forms
// are easy to break: -0.5 has no zero before its point, and -0.04 loses its sign once it rounds to
// zero.
TEST(GameUtilsFormat, ToSecsShowsTenthsRoundedHalfToEven) {
    struct Case {
        float time;
        const char* text;
    } cases[] = {
        {12.34f, "12.3"}, {0.25f, "0.2"}, {0.26f, "0.3"},          {7.0f, "7.0"},
        {-1.23f, "-1.2"}, {-0.5f, "-.5"}, {0.0f, "0.0"},           {0.04f, "0.0"},
        {-0.04f, "0.0"},  {0.35f, "0.4"}, {123456.7f, "123456.7"},
    };
    for (const Case& c : cases) EXPECT_EQ(GameUtils::toSecs(c.time), c.text) << c.time;
    EXPECT_EQ(GameUtils::toSecs(std::numeric_limits<float>::quiet_NaN()), "0.0");
}

// 93784 is 86400 + 2 * 3600 + 3 * 60 + 4. With letters the day stands apart and is left out when
// zero; without them it goes into the hours, 24 + 2 = 26. Fractions of a second are cut, not
// rounded, so 59.9 stays at 59 and does not carry into a minute.
TEST(GameUtilsFormat, SecondsToTimeWithAndWithoutLetters) {
    struct Case {
        double seconds;
        bool letters;
        const char* text;
    } cases[] = {
        {93784, true, "1D 2H 3M 4S"},
        {93784, false,
         "26\xC2\xB0"
         "3'4\""},
        {59.9, true, "0H 0M 59S"},
        {59.9, false,
         "0\xC2\xB0"
         "0'59\""},
        {3600, true, "1H 0M 0S"},
        {86400, true, "1D 0H 0M 0S"},
        {86400, false,
         "24\xC2\xB0"
         "0'0\""},
        {0, true, "0H 0M 0S"},
        {3 * 86400 + 59.999, true, "3D 0H 0M 59S"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameUtils::secondsToTime(c.seconds, c.letters), c.text) << c.seconds;

    eng::LogCapture cap;
    // Infinity has no parts to split into, so it reads as zero and leaves one warning.
    EXPECT_EQ(GameUtils::secondsToTime(std::numeric_limits<double>::infinity(), true), "0H 0M 0S");
    EXPECT_EQ(cap.Count(eng::LogLevel::Warning, "secondsToTime"), 1);
}

// Below 1024 the amount is cut to whole bytes, so 1023.9 gives 1023B; from there on it has two
// decimals. TB is the last unit, which is why 2048 of them are not turned into a larger one.
TEST(GameUtilsFormat, MemoryFormatPicksTheBinaryUnit) {
    struct Case {
        double amount;
        const char* text;
    } cases[] = {
        {1536, "1.50KB"},
        {1000, "1000B"},
        {0, "0B"},
        {1023.9, "1023B"},
        {1024, "1.00KB"},
        {1.5 * 1024 * 1024, "1.50MB"},
        {1024.0 * 1024 * 1024, "1.00GB"},
        {3.0 * 1024 * 1024 * 1024 * 1024, "3.00TB"},
        {1024.0 * 1024 * 1024 * 1024 * 2048, "2048.00TB"},
        {1152, "1.13KB"},  // exactly 1.125 KB: the half goes away from zero
    };
    for (const Case& c : cases) EXPECT_EQ(GameUtils::memoryFormat(c.amount), c.text) << c.amount;
}

TEST(GameUtilsFormat, RoundToCentisecondsKeepsFiveDecimalsHalfToEven) {
    // 0.123456 * 100000 is 12345.6, which rounds to 12346 and gives 0.12346.
    EXPECT_EQ(GameUtils::roundToCentiseconds(0.123456f), 0.12346f);
    EXPECT_EQ(GameUtils::roundToCentiseconds(-0.123456f), -0.12346f);
    EXPECT_EQ(GameUtils::roundToCentiseconds(0.123445f), 0.12344f);  // 12344.5 → 12344
    EXPECT_EQ(GameUtils::roundToCentiseconds(0.123455f), 0.12346f);  // 12345.5 → 12346
    EXPECT_EQ(GameUtils::roundToCentiseconds(3.0f), 3.0f);
    // Scaling 1e35 by 100000 would pass the largest float, about 3.4e38, yet the value must come
    // back unchanged.
    EXPECT_EQ(GameUtils::roundToCentiseconds(1e35f), 1e35f);
}

TEST(GameUtilsFormat, NumberTexts) {
    // The zero is put before a single digit from 0 to 9; longer numbers are not cut and -5 is not
    // padded.
    EXPECT_EQ(GameUtils::IntTo2Digits(7), "07");
    EXPECT_EQ(GameUtils::IntTo2Digits(0), "00");
    EXPECT_EQ(GameUtils::IntTo2Digits(10), "10");
    EXPECT_EQ(GameUtils::IntTo2Digits(123), "123");
    EXPECT_EQ(GameUtils::IntTo2Digits(-5), "-5");

    EXPECT_EQ(GameUtils::twoDecimals(1.5f), "1.50");
    EXPECT_EQ(GameUtils::twoDecimals(0.125f), "0.13");  // an exact half goes away from zero
    EXPECT_EQ(GameUtils::twoDecimals(-0.125f), "-0.13");
    // 2.345f is stored slightly above 2.345, so this is not a tie.
    EXPECT_EQ(GameUtils::twoDecimals(2.345f), "2.35");
    // A result of zero drops the minus sign.
    EXPECT_EQ(GameUtils::twoDecimals(-0.001f), "0.00");
    EXPECT_EQ(GameUtils::twoDecimals(9.999f), "10.00");
    EXPECT_EQ(GameUtils::twoDecimals(1e6f), "1000000.00");

    // The flag chooses two decimals or none, and the number is rounded to that before grouping:
    // 999.999 becomes 1000.00 first and so gains a comma.
    EXPECT_EQ(GameUtils::formatThousands(1234567.891, true), "1,234,567.89");
    EXPECT_EQ(GameUtils::formatThousands(1234567.891, false), "1,234,568");
    EXPECT_EQ(GameUtils::formatThousands(-1234.5, false), "-1,235");
    EXPECT_EQ(GameUtils::formatThousands(999.0, false), "999");
    EXPECT_EQ(GameUtils::formatThousands(999.999, true), "1,000.00");
    EXPECT_EQ(GameUtils::formatThousands(0.0, true), "0.00");
    // The integer overloads take the full 64-bit types, and with the flag set they still show .00.
    EXPECT_EQ(GameUtils::formatThousands(int64_t{-1234567890123}, false), "-1,234,567,890,123");
    EXPECT_EQ(GameUtils::formatThousands(uint64_t{1000000}, true), "1,000,000.00");
    EXPECT_EQ(GameUtils::formatThousands(1000, false), "1,000");
}

// An id is a positive number that fits in 64 unsigned bits: 18446744073709551615 is the largest,
// and one more is refused. Outer spaces and a plus sign are accepted, inner spaces and a decimal
// point are not.
TEST(GameUtilsFormat, AccountIdsAndIntegers) {
    struct Case {
        const char* text;
        bool accountId;
    } ids[] = {{"0", false},
               {"-5", false},
               {"12345", true},
               {"", false},
               {"abc", false},
               {" 42 ", true},
               {"+42", true},
               {"4 2", false},
               {"1.0", false},
               {"18446744073709551615", true},
               {"18446744073709551616", false}};
    for (const Case& c : ids) EXPECT_EQ(GameUtils::isNumericAccountId(c.text), c.accountId) << c.text;

    EXPECT_EQ(GameUtils::ParseInt("42", -1), 42);
    EXPECT_EQ(GameUtils::ParseInt(" -7 ", -1), -7);
    EXPECT_EQ(GameUtils::ParseInt("2147483647", -1), 2147483647);
    // One above the largest int gives the fallback instead of wrapping round.
    EXPECT_EQ(GameUtils::ParseInt("2147483648", -1), -1);
    EXPECT_EQ(GameUtils::ParseInt("12x", -1), -1);
    EXPECT_EQ(GameUtils::ParseInt("", 9), 9);
}

TEST(GameUtilsFormat, DebugBotColourByIndex) {
    EXPECT_EQ(GameUtils::getDebugBotColour(0), "<color=gray>BOT[0]</color>:");
    EXPECT_EQ(GameUtils::getDebugBotColour(4), "<color=orange>BOT[4]</color>:");
    EXPECT_EQ(GameUtils::getDebugBotColour(6), "<color=pink>BOT[6]</color>:");
    // Indexes 7 and 255 both show black, but the text keeps the real index.
    EXPECT_EQ(GameUtils::getDebugBotColour(7), "<color=black>BOT[7]</color>:");
    EXPECT_EQ(GameUtils::getDebugBotColour(255), "<color=black>BOT[255]</color>:");
}

TEST(GameUtilsColour, HexLerpAndGrey) {
    // The bytes run red, green, blue, alpha from the top, so the low byte 0x80 gives an alpha of
    // 128 / 255.
    eng::Rgba c = GameUtils::HexToColor(0xFF000080u);
    EXPECT_EQ(c, eng::Rgba(1, 0, 0, 128 / 255.0f));
    EXPECT_EQ(GameUtils::HexToColor(0x00FF00FFu), eng::Rgba(0, 1, 0, 1));

    eng::Rgba a(0, 0, 0, 0), b(1, 0.5f, 0.25f, 1);
    // The products are exact in binary, so they can be compared for equality. A factor outside 0
    // to 1 is clamped, so 2 gives b and -1 gives a.
    EXPECT_EQ(GameUtils::LerpColor(a, b, 0.5f), eng::Rgba(0.5f, 0.25f, 0.125f, 0.5f));
    EXPECT_EQ(GameUtils::LerpColor(a, b, 2.0f), b);
    EXPECT_EQ(GameUtils::LerpColor(a, b, -1.0f), a);

    EXPECT_NEAR(GameUtils::DisabledGreyColor.r, 0.5647059f, 1e-7f);
    EXPECT_EQ(GameUtils::DisabledGreyColor.g, GameUtils::DisabledGreyColor.r);
    EXPECT_EQ(GameUtils::DisabledGreyColor.b, GameUtils::DisabledGreyColor.r);
    EXPECT_EQ(GameUtils::DisabledGreyColor.a, 1.0f);
}

TEST(GameUtilsTime, UnixTimeStampsBothWays) {
    using namespace std::chrono;
    // 1e9 seconds are 11574 days and 6400 seconds, and 6400 is 1 h 46 min 40 s.
    Korvo::Utils::DateTime t = GameUtils::UnixTimeStampToDateTime(1e9);
    year_month_day day{floor<days>(t)};
    EXPECT_EQ(day, year(2001) / September / 9);
    EXPECT_EQ(floor<seconds>(t) - floor<days>(t), hours(1) + minutes(46) + seconds(40));

    EXPECT_EQ(GameUtils::UnixTimeStampToDateTime(0).time_since_epoch().count(), 0);
    EXPECT_EQ(GameUtils::UnixTimeStampToDateTime(1.25).time_since_epoch(), microseconds(1250000));
    // The way back rounds down to whole seconds. Cutting towards zero would give 0 for -0.5, not
    // -1.
    EXPECT_EQ(GameUtils::DateTimeToUnixTimeStamp(GameUtils::UnixTimeStampToDateTime(1234.9)), 1234.0);
    EXPECT_EQ(GameUtils::DateTimeToUnixTimeStamp(GameUtils::UnixTimeStampToDateTime(-0.5)), -1.0);

    eng::LogCapture cap;
    // NaN gives the epoch and a warning, while the huge value below is held at the last day of
    // year 9999.
    EXPECT_EQ(GameUtils::UnixTimeStampToDateTime(std::nan("")).time_since_epoch().count(), 0);
    EXPECT_EQ(cap.Count(eng::LogLevel::Warning, "UnixTimeStampToDateTime"), 1);
    year_month_day last{floor<days>(GameUtils::UnixTimeStampToDateTime(1e300))};
    EXPECT_EQ(last, year(9999) / December / 31);
}

TEST(GameUtilsPlatform, PathAndPlatform) {
    EXPECT_EQ(GameUtils::getOSPlatform(), "android");
    std::string path = GameUtils::platformPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.back(), '/');
    // The exact path can be checked only when the variable is set.
    if (const char* dir = std::getenv("BT_CONTENT_DIR")) {
        EXPECT_EQ(path, std::string(dir) + "/");
    }
}

TEST(GameUtilsBytes, MemoryStreamAndBulkList) {
    std::vector<uint8_t> ms = {1};
    const uint8_t data[] = {2, 3, 4};
    GameUtils::addToMemoryStream(ms, data);
    GameUtils::addToMemoryStream(ms, {});
    EXPECT_EQ(ms, (std::vector<uint8_t>{1, 2, 3, 4}));

    std::vector<std::string> source = {"a", "b"}, dest = {"x", "y", "z"};
    // The target is replaced, so "z" goes. Passing one list as both arguments must keep its items,
    // which clearing the target before copying would lose.
    GameUtils::bulkList(source, dest);
    EXPECT_EQ(dest, source);
    GameUtils::bulkList(dest, dest);
    EXPECT_EQ(dest, source);
}

// Carries no data; it gives the root search a type to look for.
struct Marker : eng::Component {};

TEST(GameUtilsScene, FindLooksAtChildrenBeforeGoingDeeper) {
    // Two objects are called T: one three levels below root through A and A1, the other two levels
    // below through B. Their depths differ so that the result shows which branch is searched
    // first.
    eng::World world;
    auto& root = world.CreateObject("root");
    auto& a = world.CreateObject("A", &root.GetTransform());
    auto& a1 = world.CreateObject("A1", &a.GetTransform());
    auto& deep = world.CreateObject("T", &a1.GetTransform());
    auto& b = world.CreateObject("B", &root.GetTransform());
    auto& shallow = world.CreateObject("T", &b.GetTransform());

    // Inside A goes all the way down before B is looked into.
    EXPECT_EQ(GameUtils::find(root, "T", true), &deep);
    EXPECT_EQ(GameUtils::find(b.GetTransform(), "T", true), &shallow);
    EXPECT_EQ(GameUtils::find(root, "B", true), &b);
    // The search begins below the given object, so root does not find itself.
    EXPECT_EQ(GameUtils::find(root, "root", true), nullptr);
    EXPECT_EQ(GameUtils::find(root, "missing", true), nullptr);
    // With false, just the direct children are looked at: A is found, T is not.
    EXPECT_EQ(GameUtils::find(root, "T", false), nullptr);
    EXPECT_EQ(GameUtils::find(root, "A", false), &a);
}

TEST(GameUtilsScene, ComponentFromRootLooksOnlyAtRoots) {
    eng::World world;
    auto& first = world.CreateObject("first");
    world.CreateObject("child", &first.GetTransform()).AddComponent<Marker>();
    // The one Marker so far sits on a child, which must not count.
    EXPECT_EQ(GameUtils::getComponentFromRoot<Marker>(), nullptr);
    auto& second = world.CreateObject("second");
    auto& m = second.AddComponent<Marker>();
    world.CreateObject("third").AddComponent<Marker>();
    // Two roots now carry a Marker, and the one created first is returned.
    EXPECT_EQ(GameUtils::getComponentFromRoot<Marker>(), &m);
}

}  // namespace
