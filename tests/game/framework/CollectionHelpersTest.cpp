/*
 * Covers three small helpers: bit mask operations on integers and flag enums, a dictionary filled
 * from a list of pairs, and the pair type itself. The mask rows give one input and the expected
 * result of four operations. The dictionary tests fix what loading does with duplicate keys,
 * earlier contents and a null list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/framework/BitMaskUtil.h"
#include "game/framework/DictLoader.h"
#include "game/framework/Pair.h"

namespace {

using Korvo::Build::BitMaskUtil;
using Korvo::Utils::DictLoader;
using Korvo::Utils::Pair;

TEST(BitMaskUtil, MaskOperations) {
    // For mask 0b1111 and value 0b0101, both bits are present, so both tests are true, Add changes
    // nothing and Remove leaves 0b1010. For 0b1010 and 0b0011 only one bit is shared, so
    // containsAny alone is true.
    const struct {
        int32_t mask, value;
        bool contains, containsAny;
        int32_t added, removed;
    } rows[] = {
        {0b1010, 0b0000, true, false, 0b1010, 0b1010},  // an empty value is always contained
        {0b1010, 0b0101, false, false, 0b1111, 0b1010},
        {0b1111, 0b0101, true, true, 0b1111, 0b1010},
        {0b1010, 0b0011, false, true, 0b1011, 0b1000},
        {-1, INT32_MIN, true, true, -1, INT32_MAX},  // the sign bit is a bit like any other
    };
    for (const auto& r : rows) {
        EXPECT_EQ(BitMaskUtil::MaskContains(r.mask, r.value), r.contains) << r.mask << " " << r.value;
        EXPECT_EQ(BitMaskUtil::MaskContainsAny(r.mask, r.value), r.containsAny) << r.mask << " " << r.value;
        EXPECT_EQ(BitMaskUtil::Add(r.mask, r.value), r.added);
        EXPECT_EQ(BitMaskUtil::Remove(r.mask, r.value), r.removed);
    }
}

enum class Flags : int32_t { None = 0, A = 1, B = 2, C = 4 };

TEST(BitMaskUtil, FlagEnumTwinsWorkOnTheIntegerValues) {
    const Flags ab = BitMaskUtil::Add(Flags::A, Flags::B);
    EXPECT_EQ(static_cast<int32_t>(ab), 3);
    EXPECT_TRUE(BitMaskUtil::MaskContains(ab, Flags::B));
    // None has no bits to miss, so it is contained, matching the zero row of the integer table.
    EXPECT_TRUE(BitMaskUtil::MaskContains(ab, Flags::None));
    EXPECT_FALSE(BitMaskUtil::MaskContains(ab, Flags::C));
    EXPECT_TRUE(BitMaskUtil::MaskContainsAny(ab, BitMaskUtil::Add(Flags::B, Flags::C)));
    EXPECT_EQ(BitMaskUtil::Remove(ab, Flags::A), Flags::B);
    // Evaluated while compiling, so the build breaks if Remove stops being constexpr.
    static_assert(BitMaskUtil::Remove(0b1111, 0b0101) == 0b1010);
}

TEST(DictLoader, FirstPairOfAKeyWinsAndEachDuplicateIsLogged) {
    eng::LogCapture log;
    DictLoader<std::string, int> dict;
    // The second k1 carries a different value, so the 1 expected below shows that the 3 was
    // dropped and did not overwrite.
    const std::vector<Pair<std::string, int>> pairs{{"k1", 1}, {"k2", 2}, {"k1", 3}};
    dict.Load(pairs);
    EXPECT_EQ(dict.size(), 2u);
    EXPECT_EQ(dict.at("k1"), 1);
    EXPECT_EQ(dict.at("k2"), 2);
    EXPECT_EQ(log.Count(eng::LogLevel::Error, "Same key exists! - Check collection"), 1);
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST(DictLoader, LoadingClearsFirstAndAnAbsentListLeavesItEmpty) {
    DictLoader<int, std::string> dict;
    // Key 9 is absent from the list loaded next, so it can only disappear if Load clears the old
    // entries.
    dict[9] = "old";
    dict.Load(std::vector<Pair<int, std::string>>{{1, "one"}});
    EXPECT_EQ(dict.size(), 1u);
    EXPECT_FALSE(dict.contains(9));
    dict.Load(nullptr);
    EXPECT_TRUE(dict.empty());
}

TEST(Pair, HoldsKeyAndValue) {
    Pair<std::string, float> empty;
    EXPECT_EQ(empty.Key, "");
    EXPECT_EQ(empty.Value, 0.0f);
    Pair<std::string, float> p("speed", 1.5f);
    EXPECT_EQ(p.Key, "speed");
    EXPECT_EQ(p.Value, 1.5f);
}

}  // namespace
