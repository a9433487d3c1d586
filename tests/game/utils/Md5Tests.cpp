/*
 * Checks an MD5 implementation in two ways: against known text and digest pairs, then against the
 * game's own hash function on generated bytes. Both tests turn the 16 raw bytes into lowercase hex
 * first, because the expected values and the game's hash are compared as text.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "game/utils/GameUtils.h"
#include "game/utils/Md5.h"

namespace {

using Korvo::Utils::GameUtils;
namespace Md5 = Korvo::Utils::Md5;

// Writes the high half of a byte before the low half, so 0xD4 becomes "d4" and a digest gives 32
// characters, leading zeros kept.
std::string Hex(const std::array<uint8_t, 16>& digest) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : digest) {
        out += kHex[b >> 4];
        out += kHex[b & 0x0F];
    }
    return out;
}

TEST(Md5, DigestsTheRfc1321TestSuite) {
    const struct {
        const char* text;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Hex(Md5::Digest(c.text, std::string_view(c.text).size())), c.digest);
}

// Every length across the padding's block boundaries (55, 56, 63, 64, 119, 120 ...) and a long
// input give the same digest as the build's GameUtils::GetMD5Hash (libcrypto on the desktop).
TEST(Md5, MatchesTheGameDigestAtEveryPaddingBoundary) {
    // A fixed seed gives the same bytes on every run, so a failing length can be reproduced.
    std::mt19937 rng(1321);
    std::vector<uint8_t> bytes(300);
    for (uint8_t& b : bytes) b = uint8_t(rng());
    // Length 0 is included, where only padding is hashed. At 55 bytes the marker byte and the
    // 8-byte length just fill one 64-byte block; at 56 they spill into a second.
    for (size_t n = 0; n <= bytes.size(); ++n)
        ASSERT_EQ(Hex(Md5::Digest(bytes.data(), n)), GameUtils::GetMD5Hash(std::span(bytes.data(), n))) << n;
    std::vector<uint8_t> large(size_t(1) << 20);
    for (uint8_t& b : large) b = uint8_t(rng());
    EXPECT_EQ(Hex(Md5::Digest(large.data(), large.size())), GameUtils::GetMD5Hash(large));
}

}  // namespace
