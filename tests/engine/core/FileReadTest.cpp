#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/FileRead.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

// A FIFO where a file was expected blocked the reader forever; a device read without end.
TEST(ReadRegularFile, ReadsOnlyRegularFilesUpToTheirBound) {
    const fs::path dir = fs::temp_directory_path() / ("bt_fileread_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "ok.json") << "{\"a\": 1}";
    std::ofstream(dir / "big.json") << std::string(2000, ' ');
    ASSERT_EQ(::mkfifo((dir / "fifo.json").c_str(), 0644), 0);
    fs::create_directories(dir / "folder.json");
    struct Case {
        fs::path file;
        const char* error;  // empty: read
    };
    const Case cases[] = {
        {dir / "ok.json", ""},
        {dir / "big.json", "is too large (2000 bytes; at most 1000)"},
        {dir / "fifo.json", "is not a regular file"},
        {"/dev/zero", "is not a regular file"},
        {dir / "folder.json", "is not a regular file"},
        {dir / "missing.json", "cannot be opened: No such file or directory"},
    };
    for (const Case& c : cases) {
        std::string text, error;
        const bool read = ReadRegularFile(c.file, text, error, 1000);
        EXPECT_EQ(read, *c.error == 0) << c.file;
        EXPECT_EQ(error, c.error) << c.file;
        if (read) {
            EXPECT_EQ(text, "{\"a\": 1}");
        } else {
            EXPECT_TRUE(text.empty());
        }
    }
    fs::remove_all(dir);
}

// Two fonts of one file kept two copies of its bytes; a file changed in between must not
// answer with the old bytes, and a failed read is refused as ReadRegularFile refuses it.
TEST(ReadSharedFile, ReadersOfOneFileShareItsBytesWhileTheyHoldThem) {
    const fs::path dir = fs::temp_directory_path() / ("bt_fileshare_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "font.ttf") << "first";
    std::string error;
    auto a = ReadSharedFile(dir / "font.ttf", error);
    auto b = ReadSharedFile(dir / ".." / dir.filename() / "font.ttf", error);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(*a, "first");
    std::ofstream(dir / "font.ttf") << "second, longer";
    auto c = ReadSharedFile(dir / "font.ttf", error);
    ASSERT_TRUE(c);
    EXPECT_EQ(*c, "second, longer");
    EXPECT_EQ(*a, "first");
    EXPECT_EQ(ReadSharedFile(dir / "missing.ttf", error), nullptr);
    EXPECT_EQ(error, "cannot be opened: No such file or directory");
    EXPECT_EQ(ReadSharedFile(dir / "font.ttf", error, 4), nullptr) << "held bytes keep to the bound too";
    EXPECT_EQ(error, "is too large (14 bytes; at most 4)");
    c.reset();
    auto d = ReadSharedFile(dir / "font.ttf", error);
    ASSERT_TRUE(d);
    EXPECT_EQ(*d, "second, longer");
    EXPECT_NE(d.get(), a.get());
    fs::remove_all(dir);
}

}  // namespace
}  // namespace eng
