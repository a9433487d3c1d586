/*
 * Checks how named pictures are registered, found, painted, loaded from disk and replaced. An id
 * stays tied to its name while the picture behind it may change, so the tests keep ids and look
 * them up again after each change. Lookup produces pixels where a painter is waiting, whereas Peek
 * shows the stored state without painting; counters inside the painters tell the two apart.
 * Failures are expected to leave a usable fallback picture and a log line, which LogCapture
 * counts. File tests write into a folder that the fixture creates and deletes.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/TextureLibrary.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

struct TextureLibraryTest : ::testing::Test {
    World world;
    TextureLibrary& lib = world.System<TextureLibrary>();
    fs::path dir;

    void SetUp() override {
        // Process id and test name together keep test processes that run side by side out of each
        // other's folders.
        dir = fs::temp_directory_path() / ("bt_textures_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an aborted run with the same process id and test name may have left.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    void Write(const fs::path& p, const std::string& bytes) {
        std::ofstream out(p, std::ios::binary);
        out << bytes;
    }
};

// A 2x1 uncompressed TGA: left pixel red, right pixel opaque blue, bottom-up rows.
std::string TinyTga() {
    // A TGA header is 18 bytes; the fields not set below stay zero, meaning no id text, no colour
    // map and an origin at 0.
    std::string h(18, '\0');
    h[2] = 2;    // uncompressed true colour
    h[12] = 2;   // width
    h[14] = 1;   // height
    h[16] = 32;  // bits per pixel
    h[17] = 8;   // 8 alpha bits, bottom-left origin
    // Built from a list of characters because a string literal would end at its first zero byte.
    // The first four bytes are blue 0, green 0, red 255, alpha 255, which is red; the next four
    // make blue.
    std::string px = {'\0', '\0', char(255), char(255), char(255), '\0', '\0', char(255)};  // BGRA
    return h + px;
}

TEST_F(TextureLibraryTest, BuiltInsAreThereFromTheStart) {
    for (std::string_view name : {Textures::kWhite, Textures::kBall, Textures::kDots, Textures::kRainbow,
                                  Textures::kParticle, Textures::kSpark, Textures::kBurst, Textures::kHand,
                                  Textures::kStar, Textures::kRing, Textures::kTrack, Textures::kGradient}) {
        // Puts the name into any failure message, since the loop checks all the pictures with the
        // same lines.
        SCOPED_TRACE(std::string(name));
        TextureId id = lib.Find(name);
        ASSERT_TRUE(id);
        const Texture* t = lib.Lookup(id);
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(t->image.Valid());
        EXPECT_FALSE(t->isFallback);
    }
    // The ball is opaque in the middle and clear at the corners; the dots and rainbow repeat.
    const Image& ball = lib.Lookup(lib.Find(Textures::kBall))->image;
    // The picture must be at least 65 pixels on each side for this read to be inside it.
    EXPECT_GT(ball.Pixel(64, 64).a, 0.99f);
    EXPECT_LT(ball.Pixel(0, 0).a, 0.01f);
    EXPECT_EQ(lib.Lookup(lib.Find(Textures::kDots))->wrap, TextureWrap::Repeat);
    const Image& rainbow = lib.Lookup(lib.Find(Textures::kRainbow))->image;
    EXPECT_NE(rainbow.Pixel(0, 0), rainbow.Pixel(rainbow.width / 2, 0));
}

// Painted on use: not by finding the name, once at the first lookup; a picture replaced
// before anyone looked is never painted, and an invalid one shows the fallback.
TEST_F(TextureLibraryTest, APicturePaintedOnUseIsPaintedOnceAtItsFirstLookup) {
    LogCapture cap;
    int painted = 0, replacedPainted = 0, badPainted = 0;
    TextureId id = lib.AddPaintedOnUse("later", [&] {
        ++painted;
        return Image(3, 2, Rgba::White());
    });
    // Reuses the name below with Add, which has to return this same id and discard the painter.
    TextureId replaced = lib.AddPaintedOnUse("replaced", [&] {
        ++replacedPainted;
        return Image(1, 1);
    });
    TextureId bad = lib.AddPaintedOnUse("bad", [&] {
        ++badPainted;
        return Image{};
    });
    EXPECT_EQ(lib.Find("later"), id);
    EXPECT_EQ(painted, 0);
    EXPECT_EQ(lib.Add("replaced", Image(5, 5, Rgba::Black())), replaced);

    // The first lookup of this id, and so the moment its painter runs.
    ASSERT_EQ(lib.Lookup(id)->image.width, 3);
    EXPECT_EQ(lib.Lookup(id)->image.Pixel(2, 1), Rgba::White());
    EXPECT_EQ(lib.Lookup(replaced)->image.width, 5);
    EXPECT_TRUE(lib.Lookup(bad)->isFallback);
    // Asked twice on purpose: a painter that gave an invalid image is not run again, and its
    // warning is not repeated.
    EXPECT_TRUE(lib.Lookup(bad)->isFallback);
    EXPECT_EQ(painted, 1);
    EXPECT_EQ(replacedPainted, 0);
    EXPECT_EQ(badPainted, 1);
    EXPECT_EQ(cap.Count(LogLevel::Warning, "'bad'"), 1);
    EXPECT_FALSE(lib.Lookup(id)->isFallback);
}

// A repaintable picture (a glyph atlas) knows its size unpainted, is painted at each look-up
// that finds no pixels, and lets them go when told; other pictures keep theirs.
TEST_F(TextureLibraryTest, ARepaintablePictureIsPaintedWheneverItsPixelsAreMissing) {
    int painted = 0;
    TextureId id = lib.AddRepaintable("atlas", 4, 2, [&] {
        ++painted;
        return Image(4, 2, Rgba::White());
    });
    TextureId plain = lib.Add("plain", Image(2, 2, Rgba::Black()));
    // Read through Peek, because Lookup would already paint and spoil the count of zero checked
    // below.
    const uint32_t revision = lib.Peek(id)->revision;
    EXPECT_EQ(lib.Peek(id)->image.width, 4);
    EXPECT_EQ(lib.Peek(id)->image.height, 2);
    EXPECT_EQ(painted, 0);
    EXPECT_TRUE(lib.Lookup(id)->image.Valid());
    EXPECT_TRUE(lib.Lookup(id)->image.Valid());
    EXPECT_EQ(painted, 1);
    lib.ReleasePixels(id);
    // Nothing could bring a plain picture's pixels back, so releasing them must have no effect.
    lib.ReleasePixels(plain);
    EXPECT_TRUE(lib.Peek(id)->image.pixels.empty());
    EXPECT_EQ(lib.Peek(id)->image.width, 4);
    // Letting pixels go is not a change of picture, so the revision stays the same.
    EXPECT_EQ(lib.Peek(id)->revision, revision);
    EXPECT_TRUE(lib.Peek(plain)->image.Valid());
    // The pixels are gone, so this lookup runs the painter a second time.
    EXPECT_EQ(lib.Lookup(id)->image.Pixel(3, 1), Rgba::White());
    EXPECT_EQ(painted, 2);
    // A picture painted on use lets its pixels go the same way.
    int spots = 0;
    TextureId spot = lib.AddPaintedOnUse("spot", [&] {
        ++spots;
        return Image(3, 3, Rgba::White());
    });
    EXPECT_TRUE(lib.Lookup(spot)->image.Valid());
    lib.ReleasePixels(spot);
    EXPECT_TRUE(lib.Peek(spot)->image.pixels.empty());
    // Unlike the atlas, this one was added without a size; it keeps the size learnt from its first
    // painting.
    EXPECT_EQ(lib.Peek(spot)->image.width, 3);
    EXPECT_TRUE(lib.Lookup(spot)->image.Valid());
    EXPECT_EQ(spots, 2);
    // Replaced by a plain image, it is an ordinary picture again.
    lib.Add("atlas", Image(1, 1, Rgba::Black()));
    lib.ReleasePixels(id);
    EXPECT_TRUE(lib.Lookup(id)->image.Valid());
    // Add has dropped the painter, so neither the release nor the lookup after it raises the
    // count.
    EXPECT_EQ(painted, 2);
}

TEST_F(TextureLibraryTest, LoadsAnImageFileBottomRowFirst) {
    Write(dir / "tiny.tga", TinyTga());
    TextureId id = lib.Load("tiny", dir / "tiny.tga");
    const Texture* t = lib.Lookup(id);
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->isFallback);
    ASSERT_EQ(t->image.width, 2);
    // The file stores blue first, so this also shows that the channels are put into RGBA order.
    EXPECT_EQ(t->image.Pixel(0, 0), Rgba(1, 0, 0, 1));
    EXPECT_EQ(t->image.Pixel(1, 0), Rgba(0, 0, 1, 1));
}

TEST_F(TextureLibraryTest, MissingOrDamagedFilesLogAndFallBack) {
    LogCapture cap;
    // Starts with the real PNG signature, so recognising the type is not enough: the decoding
    // itself has to fail cleanly.
    Write(dir / "broken.png", "\x89PNG\r\n\x1a\n not really");
    // Load hands out an id even when it fails, so callers can go on drawing with the fallback.
    TextureId missing = lib.Load("nothing", dir / "nothing.png");
    TextureId broken = lib.Load("broken", dir / "broken.png");
    EXPECT_TRUE(lib.Lookup(missing)->isFallback);
    EXPECT_TRUE(lib.Lookup(broken)->isFallback);
    EXPECT_EQ(cap.Count(LogLevel::Error, "nothing.png"), 1);
    EXPECT_EQ(cap.Count(LogLevel::Error, "broken.png"), 1);
    // Magenta and white.
    const Image& img = lib.Lookup(broken)->image;
    EXPECT_EQ(img.Pixel(0, 0), Rgba(1, 0, 1, 1));
    EXPECT_EQ(img.Pixel(8, 0), Rgba::White());

    // Get answers an unknown name with the fallback and a warning, while Find answers with an id
    // that tests false.
    EXPECT_EQ(lib.Get("no such name"), lib.Fallback());
    EXPECT_EQ(cap.Count(LogLevel::Warning, "no such name"), 1);
    EXPECT_FALSE(lib.Find("no such name"));
}

TEST_F(TextureLibraryTest, AFolderReplacesBuiltInsButADamagedFileKeepsThem) {
    LogCapture cap;
    TextureId ball = lib.Find(Textures::kBall);
    uint32_t revision = lib.Lookup(ball)->revision;
    Write(dir / "ball.tga", TinyTga());
    Write(dir / "dots.png", "garbage");
    Write(dir / "notes.txt", "not an image");
    // Only the one picture that loaded is counted; the damaged file and the text file are not.
    EXPECT_EQ(lib.LoadFolder(dir), 1);
    EXPECT_EQ(lib.Find(Textures::kBall), ball);  // same id, new picture
    EXPECT_EQ(lib.Lookup(ball)->image.width, 2);
    EXPECT_GT(lib.Lookup(ball)->revision, revision);
    // The built-in picture survives a failed replacement instead of turning into the fallback.
    EXPECT_FALSE(lib.Lookup(lib.Find(Textures::kDots))->isFallback);
    EXPECT_EQ(cap.Count(LogLevel::Error, "dots.png"), 1);
    EXPECT_FALSE(lib.Find("notes"));
    EXPECT_EQ(lib.LoadFolder(dir / "missing"), 0);
}

TEST_F(TextureLibraryTest, AnInvalidImageIsRefused) {
    LogCapture cap;
    Image bad;
    // A size of 4 by 4 promises 16 pixels, and the empty pixel list contradicts it.
    bad.width = 4;
    bad.height = 4;  // no pixels
    TextureId id = lib.Add("bad", bad);
    EXPECT_TRUE(lib.Lookup(id)->isFallback);
    EXPECT_EQ(cap.Count(LogLevel::Warning, "bad"), 1);
    // Ids that stand for no entry give null, unlike a known entry with a bad picture, which gives
    // the fallback.
    EXPECT_EQ(lib.Lookup(TextureId{}), nullptr);
    EXPECT_EQ(lib.Lookup(TextureId{9999}), nullptr);
}

}  // namespace
}  // namespace eng
