/*
 * Checks the number-to-text and text-to-number functions of NumberText against fixed expectations
 * and against the standard library. Writing is tested first: hand-picked values pin the exact
 * text, then large pseudo-random sets are compared with what std::to_chars gives for the same
 * value. Reading is tested by a table of texts with the error code, the count of characters read
 * and the value left behind. A last test joins both directions, feeding the text of a random
 * double back through the parser.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/core/NumberText.h"

namespace eng {
namespace {

// std::to_chars writes no terminating zero, so the string is cut at the returned pointer. Called
// without a format, it picks the shorter of fixed and scientific notation among the texts that
// read back to the same value.
template <class F>
std::string LibraryShortest(F v) {
    char buf[512];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

std::string LibraryFixed(double v, int decimals) {
    // The largest finite double has 309 digits before the point. With a sign and the point that
    // makes 311 characters, so 400 beyond the decimals leaves room.
    std::vector<char> buf(size_t(decimals) + 400);
    auto res = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed, decimals);
    return std::string(buf.data(), res.ptr);
}

// The shorter notation wins and a tie goes to fixed: 1e-4 is "1e-04" (5 characters) because
// "0.0001" has 6, while 1e-3 is 5 characters both ways and stays "0.001".
TEST(NumberText, ShortestTextOfEdgeValues) {
    const double dmax = std::numeric_limits<double>::max();
    const double dmin = std::numeric_limits<double>::denorm_min();
    const struct {
        double v;
        const char* text;
    } doubles[] = {
        {0.1, "0.1"},
        {-2.5, "-2.5"},
        {0.0, "0"},
        {-0.0, "-0"},
        {1e20, "1e+20"},
        {1e-4, "1e-04"},
        {1e-3, "0.001"},
        {123456.0, "123456"},
        {1.2345678901234568e20, "123456789012345683968"},  // an integer in fixed: exact
        {1.5e16, "1.5e+16"},
        {dmax, "1.7976931348623157e+308"},
        {dmin, "5e-324"},
        {std::ldexp(1.0, -1022), "2.2250738585072014e-308"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
    };
    for (const auto& c : doubles) EXPECT_EQ(ShortestText(c.v), c.text) << c.text;
    // A float gets the shortest digits that single out a float: 0.1f is "0.1", though the same
    // value held as a double would need many more digits. The second row is 2^34, where 11 fixed
    // digits beat the 12 characters of "1.717987e+10".
    const struct {
        float v;
        const char* text;
    } floats[] = {
        {0.1f, "0.1"},
        {16777216.0f * 1024, "17179869184"},
        {1e10f, "1e+10"},
        {std::numeric_limits<float>::max(), "3.4028235e+38"},
        {std::numeric_limits<float>::denorm_min(), "1e-45"},
        {-0.0f, "-0"},
    };
    for (const auto& c : floats) EXPECT_EQ(ShortestText(c.v), c.text) << c.text;
}

// Random bit patterns (every kind of value), every power of two and the value just below it
// (where the gaps to the neighbours differ), and short decimals: the same text as the
// standard library's own std::to_chars, wherever the library has one.
TEST(NumberText, ShortestTextMatchesToCharsAcrossTheRange) {
    // A constant seed gives the same bit sequence in each run, so a failure can be repeated.
    std::mt19937_64 rng(20261224);
    std::vector<double> doubles;
    std::vector<float> floats;
    for (int i = 0; i < 40000; ++i) {
        uint64_t bits = rng();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        // Takes the middle 32 bits of the same draw as a float pattern, so NaNs, infinities and
        // subnormals can turn up for both types.
        uint32_t fbits = uint32_t(bits >> 16);
        float f;
        std::memcpy(&f, &fbits, sizeof f);
        doubles.push_back(d);
        floats.push_back(f);
        // A whole number from -1000000 to 1000000 divided by 10^0 to 10^8, for example 234567 /
        // 10^3 = 234.567.
        double decimal = double(int64_t(rng() % 2000001) - 1000000) / std::pow(10.0, int(rng() % 9));
        doubles.push_back(decimal);
        floats.push_back(float(decimal));
    }
    // 2^-1074 is the smallest subnormal double and 2^1023 the largest power of two a double holds.
    // The neighbour below the smallest one is 0.
    for (int e = -1074; e <= 1023; ++e) {
        doubles.push_back(std::ldexp(1.0, e));
        doubles.push_back(std::nextafter(std::ldexp(1.0, e), 0.0));
    }
    for (int e = -149; e <= 127; ++e) {
        floats.push_back(std::ldexp(1.0f, e));
        floats.push_back(std::nextafter(std::ldexp(1.0f, e), 0.0f));
    }
    // The counter rises only when the texts differ, and the first nine differences are printed, so
    // a broken writer can't flood the output. Comparing text rather than values lets NaN take
    // part.
    int mismatches = 0;
    for (double d : doubles)
        if (ShortestText(d) != LibraryShortest(d) && ++mismatches < 10)
            ADD_FAILURE() << LibraryShortest(d) << " written as " << ShortestText(d);
    for (float f : floats)
        if (ShortestText(f) != LibraryShortest(f) && ++mismatches < 10)
            ADD_FAILURE() << LibraryShortest(f) << "f written as " << ShortestText(f);
    EXPECT_EQ(mismatches, 0);
}

TEST(NumberText, FixedTextMatchesToCharsWithAPrecision) {
    EXPECT_EQ(FixedText(2.5, 0), "2");  // halves to even, as the library rounds
    EXPECT_EQ(FixedText(0.125, 2), "0.12");
    EXPECT_EQ(FixedText(-1.0, 3), "-1.000");
    // Asks for more digits than 0.1 has: the tail 555 belongs to the binary value nearest to 0.1
    // and must not be replaced by zeros.
    EXPECT_EQ(FixedText(0.1, 20), "0.10000000000000000555");
    EXPECT_EQ(FixedText(1e300, 2), LibraryFixed(1e300, 2));
    std::mt19937_64 rng(7);
    int mismatches = 0;
    for (int i = 0; i < 20000; ++i) {
        uint64_t bits = rng();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        // Infinities, NaNs and magnitudes above 1e30 are swapped for a 53-bit whole number, which
        // a double holds exactly, divided by 2^0 to 2^79. That gives values with long binary
        // fractions to round.
        if (!std::isfinite(d) || std::fabs(d) > 1e30) d = std::ldexp(double(bits >> 11), -int(rng() % 80));
        int decimals = int(rng() % 40);
        if (FixedText(d, decimals) != LibraryFixed(d, decimals) && ++mismatches < 10)
            ADD_FAILURE() << LibraryFixed(d, decimals) << " written as " << FixedText(d, decimals);
    }
    EXPECT_EQ(mismatches, 0);
}

// On an error the variable must keep its old value, yet the pointer still tells the two errors
// apart: nothing is read for an invalid text, the whole number for one out of range. The rows near
// 2.47e-324, half the smallest double, show the border: 2.5e-324 rounds up to 5e-324, while
// 2.4e-324 would round to zero and is reported.
TEST(NumberText, ParseDecimalKeepsTheFromCharsContract) {
    const struct {
        const char* text;
        std::errc ec;
        size_t read;
        double value;  // what the variable holds afterwards (it starts at 42)
    } cases[] = {
        {"1.5", std::errc(), 3, 1.5},
        {"-0", std::errc(), 2, -0.0},
        {".5", std::errc(), 2, 0.5},
        {"5.", std::errc(), 2, 5},
        {"1e", std::errc(), 1, 1},  // an exponent without digits is not read
        {"1.5e+2x", std::errc(), 6, 150},
        {"0e999999", std::errc(), 8, 0},  // zero stays zero, whatever the exponent
        {"2.5e-324", std::errc(), 8, 5e-324},
        {"inf", std::errc(), 3, HUGE_VAL},
        {"-infinity", std::errc(), 9, -HUGE_VAL},
        {"+1", std::errc::invalid_argument, 0, 42},
        {" 1", std::errc::invalid_argument, 0, 42},
        {"", std::errc::invalid_argument, 0, 42},
        {"-", std::errc::invalid_argument, 0, 42},
        {"e5", std::errc::invalid_argument, 0, 42},
        {"1e400", std::errc::result_out_of_range, 5, 42},
        {"-1e400", std::errc::result_out_of_range, 6, 42},
        {"1e-400", std::errc::result_out_of_range, 6, 42},
        {"2.4e-324", std::errc::result_out_of_range, 8, 42},
        {"1.7976931348623159e308", std::errc::result_out_of_range, 22, 42},
    };
    for (const auto& c : cases) {
        double v = 42;
        auto res = ParseDecimal(c.text, c.text + std::strlen(c.text), v);
        EXPECT_EQ(res.ec, c.ec) << c.text;
        EXPECT_EQ(size_t(res.ptr - c.text), c.read) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
        // -0.0 == 0.0 holds, so the value check alone would not notice a lost minus sign.
        EXPECT_EQ(std::signbit(v), std::signbit(c.value)) << c.text;
    }
    // The limits are those of the target type: 3.5e38 and 7e-46 both fit a double, but the first
    // is above the largest float and the second just under half the smallest one. Both failures
    // must leave f at 42.
    float f = 42;
    const char* big = "3.5e38";
    EXPECT_EQ(ParseDecimal(big, big + 6, f).ec, std::errc::result_out_of_range);
    const char* tiny = "7e-46";
    EXPECT_EQ(ParseDecimal(tiny, tiny + 5, f).ec, std::errc::result_out_of_range);
    EXPECT_EQ(f, 42);
    // The parenthesised part belongs to the NaN text, so the pointer must end behind the closing
    // bracket.
    const char* nan = "nan(1)";
    EXPECT_EQ(ParseDecimal(nan, nan + 6, f).ptr, nan + 6);
    EXPECT_TRUE(std::isnan(f));
}

TEST(NumberText, ShortestTextReadsBackAsTheSameValue) {
    std::mt19937_64 rng(3);
    for (int i = 0; i < 20000; ++i) {
        uint64_t bits = rng();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        // NaN never equals itself, so the comparison below would fail even for a right result.
        // Infinities stay in.
        if (std::isnan(d)) continue;
        std::string text = ShortestText(d);
        double back = 0;
        auto res = ParseDecimal(text.data(), text.data() + text.size(), back);
        ASSERT_EQ(res.ec, std::errc()) << text;
        // The parser must use up the whole text; stopping early could hide a character it does not
        // understand.
        ASSERT_EQ(res.ptr, text.data() + text.size()) << text;
        ASSERT_EQ(back, d) << text;
    }
}

}  // namespace
}  // namespace eng
