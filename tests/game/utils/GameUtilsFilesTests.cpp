/*
 * Checks how GameUtils saves, loads and removes text files, and how it makes MD5 hashes. The file
 * tests share a fixture that gives each one an empty folder of its own, where WriteRaw puts exact
 * bytes and Path names the files. Loading gives an optional list of lines, so a file that cannot
 * be read differs from an empty one. The hash tests need no fixture and compare digests across the
 * overloads.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "engine/core/Log.h"
#include "game/utils/GameUtils.h"

namespace {

namespace fs = std::filesystem;
using Korvo::Utils::GameUtils;
using Lines = std::vector<std::string>;

class GameUtilsFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep runs side by side out of each other's folders.
        // Clearing the folder first removes what an aborted run with the same id may have left.
        _dir = fs::temp_directory_path() / ("bt_utils_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(_dir);
        fs::create_directories(_dir);
    }
    void TearDown() override { fs::remove_all(_dir); }
    fs::path Path(const std::string& name) const { return _dir / name; }
    void WriteRaw(const std::string& name, const std::string& bytes) const {
        // Binary mode keeps \r and \n as given. The temporary stream is destroyed at the end of
        // the statement, so the bytes are on file before the caller reads them.
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    fs::path _dir;
};

TEST_F(GameUtilsFiles, SavedLinesLoadBackAsTheyWere) {
    // The literal is broken after \x9F because a hex escape takes every hex digit that follows,
    // and the next letter is an e.
    Lines lines = {"first", "",
                   "Gr\xC3\xBC\xC3\x9F"
                   "e \xE2\x9C\x93",
                   "key=value"};
    ASSERT_TRUE(GameUtils::SaveTextFile(Path("a.txt"), lines, false));
    EXPECT_EQ(GameUtils::LoadTextFile(Path("a.txt").string(), false), lines);

    // The added text must come back as a line of its own, so a line end has to stand between the
    // two saves.
    ASSERT_TRUE(GameUtils::SaveTextFile(Path("a.txt"), {"more"}, true));
    Lines appended = lines;
    appended.push_back("more");
    EXPECT_EQ(GameUtils::LoadTextFile(Path("a.txt").string(), false), appended);

    ASSERT_TRUE(GameUtils::SaveTextFile(Path("a.txt"), {"only"}, false));
    EXPECT_EQ(GameUtils::LoadTextFile(Path("a.txt").string(), false), Lines{"only"});

    // An empty file loads as an empty list; a nullopt would compare unequal to Lines{}.
    ASSERT_TRUE(GameUtils::SaveTextFile(Path("empty.txt"), {}, false));
    EXPECT_EQ(GameUtils::LoadTextFile(Path("empty.txt").string(), false), Lines{});
}

TEST_F(GameUtilsFiles, ReadsAnyLineEndAndSkipsTheByteOrderMark) {
    // The pair \r\n is one line end, or an empty line would follow "one". A lone \r ends a line
    // too, and "four" counts without any line end.
    WriteRaw("mixed.txt", "\xEF\xBB\xBFone\r\ntwo\rthree\nfour");
    EXPECT_EQ(GameUtils::LoadTextFile(Path("mixed.txt").string(), false),
              (Lines{"one", "two", "three", "four"}));
    // Each \n closes a line and the last one opens no further line, so the result has two items,
    // not three.
    WriteRaw("blank.txt", "a\n\n");
    EXPECT_EQ(GameUtils::LoadTextFile(Path("blank.txt").string(), false), (Lines{"a", ""}));
}

TEST_F(GameUtilsFiles, MalformedBytesReadAsReplacementCharacters) {
    // Each bad byte gives its own U+FFFD: 0xFF, 0xC3 without its second byte, and both bytes of
    // the cut-off sequence E2 82.
    WriteRaw("bad.txt", "ok\xFF\xC3 end\n\xE2\x82");
    EXPECT_EQ(GameUtils::LoadTextFile(Path("bad.txt").string(), false),
              (Lines{"ok\xEF\xBF\xBD\xEF\xBF\xBD end", "\xEF\xBF\xBD\xEF\xBF\xBD"}));
}

TEST_F(GameUtilsFiles, FailuresAreResults) {
    eng::LogCapture cap;
    EXPECT_EQ(GameUtils::LoadTextFile(Path("missing.txt").string(), false), std::nullopt);
    EXPECT_EQ(GameUtils::LoadTextFile(_dir.string(), false), std::nullopt);
    EXPECT_FALSE(GameUtils::SaveTextFile(Path("no/such/dir/x.txt"), {"x"}, false));
    // Counted before the save onto a folder below, so the one warning belongs to the missing
    // parent folder.
    EXPECT_EQ(cap.Count(eng::LogLevel::Warning, "SaveTextFile"), 1);
    EXPECT_FALSE(GameUtils::SaveTextFile(_dir, {"x"}, false));
}

TEST_F(GameUtilsFiles, RemoveTextFileOnlyRemovesFilesThatExist) {
    ASSERT_TRUE(GameUtils::SaveTextFile(Path("gone.txt"), {"x"}, false));
    EXPECT_TRUE(GameUtils::RemoveTextFile(Path("gone.txt")));
    EXPECT_FALSE(fs::exists(Path("gone.txt")));
    EXPECT_FALSE(GameUtils::RemoveTextFile(Path("gone.txt")));
    EXPECT_FALSE(GameUtils::RemoveTextFile(_dir));
    EXPECT_TRUE(fs::exists(_dir));
}

TEST_F(GameUtilsFiles, ResourceTextsComeFromTheContentFolder) {
    const char* old = std::getenv("BT_CONTENT_DIR");
    // Copied because setenv may invalidate the pointer that getenv returned.
    std::string saved = old ? old : "";
    ::setenv("BT_CONTENT_DIR", _dir.string().c_str(), 1);
    WriteRaw("praise.txt", "Nice\nGreat\n");
    WriteRaw("raw", "exact\n");
    // A resource may be named with or without .txt, and "raw" shows that a file without an
    // extension is found too.
    EXPECT_EQ(GameUtils::LoadTextFile("praise", true), (Lines{"Nice", "Great"}));
    EXPECT_EQ(GameUtils::LoadTextFile("praise.txt", true), (Lines{"Nice", "Great"}));
    EXPECT_EQ(GameUtils::LoadTextFile("raw", true), Lines{"exact"});
    {
        eng::LogCapture cap;
        EXPECT_EQ(GameUtils::LoadTextFile("absent", true), std::nullopt);
        EXPECT_EQ(cap.Count(eng::LogLevel::Warning, "absent"), 1);
    }
    // The checks above are EXPECTs, which do not return on failure, so this restore is reached. An
    // early return would leave the variable naming a folder that TearDown deletes.
    if (old)
        ::setenv("BT_CONTENT_DIR", saved.c_str(), 1);
    else
        ::unsetenv("BT_CONTENT_DIR");
}

TEST(GameUtilsHash, Md5OfTheRfc1321TestSuite) {
    struct Case {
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
    for (const Case& c : cases) {
        std::string_view text = c.text;
        // For plain ASCII the text and byte overloads must agree.
        EXPECT_EQ(GameUtils::GetMD5Hash(text), c.digest) << c.text;
        std::vector<uint8_t> bytes(text.begin(), text.end());
        EXPECT_EQ(GameUtils::GetMD5Hash(bytes), c.digest) << c.text;
    }
}

// Each character outside ASCII becomes one question mark, however many bytes it has: two for the
// first text, four for the second. A stray 0xFF counts as one character as well.
TEST(GameUtilsHash, AsciiFormTurnsOtherCharactersIntoQuestionMarks) {
    std::string_view asQuestionMarks = "caf?";
    std::vector<uint8_t> expected(asQuestionMarks.begin(), asQuestionMarks.end());
    EXPECT_EQ(GameUtils::GetMD5Hash(std::string_view("caf\xC3\xA9")), GameUtils::GetMD5Hash(expected));
    EXPECT_EQ(GameUtils::GetMD5Hash(std::string_view("caf\xF0\x9F\x98\x80")),
              GameUtils::GetMD5Hash(expected));
    EXPECT_EQ(GameUtils::GetMD5Hash(std::string_view("caf\xFF")), GameUtils::GetMD5Hash(expected));
}

TEST(GameUtilsHash, KeyedFormJoinsK1TextK2AsUtf8) {
    // The order is k1, text, k2: "a" + "b" + "c" gives the digest of "abc" from the table above.
    EXPECT_EQ(GameUtils::GetMD5Hash("b", "a", "c"), "900150983cd24fb0d6963f7d28e17f72");
    std::vector<uint8_t> utf8 = {'k', 0xC3, 0xA9, 'x'};
    EXPECT_EQ(GameUtils::GetMD5Hash("\xC3\xA9", "k", "x"), GameUtils::GetMD5Hash(utf8));
    // The same characters differ here because the one-argument form hashes "k?x", while the keyed
    // form hashes the UTF-8 bytes.
    EXPECT_NE(GameUtils::GetMD5Hash("\xC3\xA9", "k", "x"),
              GameUtils::GetMD5Hash(std::string_view("k\xC3\xA9x")));
}

}  // namespace
