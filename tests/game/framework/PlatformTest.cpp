/*
 * Checks how Platform turns the installed PlatformInterface into a version number, a platform name
 * and device flags. The fixture installs a fake before each test body and removes it afterwards,
 * so a test sets the fake's fields, calls the static Platform functions and then reads back the
 * result, the lookup count and the captured log. The last test runs without the fixture and shows
 * what answers when nothing is installed.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/framework/Platform.h"

namespace {

using namespace Korvo::Build;

constexpr const char* kLookupFailed = "GetMajorOSVersion failed. Unable to fetch Android SDK version.";

// A platform that pretends to be a device; the real Android backend reads the runtime instead.
class FakePlatform final : public PlatformInterface {
public:
    PlatformKind kind = PlatformKind::Android;
    bool editor = false;
    std::optional<int> sdk;
    // Mutable because AndroidSdkLevel is const but has to count its calls; the count is how a test
    // proves that no lookup took place.
    mutable int lookups = 0;
    PlatformKind Kind() const override { return kind; }
    bool IsEditor() const override { return editor; }
    std::optional<int> AndroidSdkLevel() const override {
        ++lookups;
        return sdk;
    }
};

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override { Platform::Install(&fake); }
    // Platform holds a pointer to a member of this fixture, so it has to be cleared before the
    // fixture is destroyed.
    void TearDown() override { Platform::Install(nullptr); }
    FakePlatform fake;
    eng::LogCapture log;
};

// Level 0 maps to 0 while a negative level maps to 1, and levels from 29 up to the highest row
// stay at 10. A level of 0 is an answer rather than a failed lookup, so the log stays empty.
TEST_F(PlatformTest, AndroidSdkLevelMapsToTheMajorVersion) {
    const struct {
        int sdk, major;
    } rows[] = {
        {0, 0},  {1, 1},  {4, 1},  {-3, 1}, {5, 2},  {10, 2}, {11, 3}, {13, 3},  {14, 4},  {20, 4},  {21, 5},
        {22, 5}, {23, 6}, {24, 7}, {25, 7}, {26, 8}, {27, 8}, {28, 9}, {29, 10}, {30, 10}, {34, 10},
    };
    for (const auto& row : rows) {
        fake.sdk = row.sdk;
        EXPECT_EQ(Platform::GetMajorOSVersion(), row.major) << "SDK level " << row.sdk;
        EXPECT_EQ(Platform::MajorVersionForSdkLevel(row.sdk), row.major) << "SDK level " << row.sdk;
    }
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(PlatformTest, AFailedSdkLookupIsLoggedAndCountsAsZero) {
    fake.sdk.reset();
    EXPECT_EQ(Platform::GetMajorOSVersion(), 0);
    EXPECT_EQ(log.Count(eng::LogLevel::Error, kLookupFailed), 1);
}

TEST_F(PlatformTest, EditorAndOtherPlatformsGiveZeroWithoutALookup) {
    // Level 30 would give 10 if it were read, so a result of 0 shows that the editor flag or the
    // platform kind decided first.
    fake.sdk = 30;
    fake.editor = true;
    EXPECT_EQ(Platform::GetMajorOSVersion(), 0);
    fake.editor = false;
    for (PlatformKind k :
         {PlatformKind::LinuxPlayer, PlatformKind::WindowsPlayer, PlatformKind::IPhonePlayer}) {
        fake.kind = k;
        EXPECT_EQ(Platform::GetMajorOSVersion(), 0);
    }
    EXPECT_EQ(fake.lookups, 0);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(PlatformTest, PlatformNamesFollowTheTable) {
    const struct {
        PlatformKind kind;
        const char* name;
    } rows[] = {
        {PlatformKind::MacEditor, "OSX"},         {PlatformKind::MacPlayer, "OSX"},
        {PlatformKind::WindowsPlayer, "Windows"}, {PlatformKind::WindowsEditor, "Windows"},
        {PlatformKind::IPhonePlayer, "iOS"},      {PlatformKind::Android, "Android"},
        {PlatformKind::WebPlayer, "WebGL"},       {PlatformKind::LinuxPlayer, "Linux"},
    };
    for (const auto& row : rows) EXPECT_EQ(Platform::PlatformToString(row.kind), row.name);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(PlatformTest, AnUnsupportedPlatformIsAnErrorWithAnEmptyName) {
    EXPECT_EQ(Platform::PlatformToString(PlatformKind::Unknown), "");
    // A number cast into the enum takes the same path as Unknown, hence two errors from two calls.
    EXPECT_EQ(Platform::PlatformToString(static_cast<PlatformKind>(99)), "");
    EXPECT_EQ(log.Count(eng::LogLevel::Error, "unsupported platform"), 2);
}

TEST_F(PlatformTest, CurrentPlatformComesFromTheInstalledInterface) {
    fake.kind = PlatformKind::Android;
    EXPECT_EQ(Platform::CurrentPlatformAsString(), "Android");
    EXPECT_EQ(&Platform::Current(), &fake);
    EXPECT_FALSE(Platform::IsAnyIPhone());
    EXPECT_FALSE(Platform::IsAnyNewIPhone());
    EXPECT_FALSE(Platform::IsAnyIPad());
}

TEST(DesktopPlatform, AnswersForThisBuildAndHasNoSdkLevel) {
    // With null installed, Platform falls back to an implementation for the build itself, whose
    // missing SDK level is not logged as an error.
    Platform::Install(nullptr);
    eng::LogCapture log;
#if defined(__linux__) && !defined(__ANDROID__)
    EXPECT_EQ(Platform::CurrentPlatformAsString(), "Linux");
#endif
    EXPECT_EQ(Platform::GetMajorOSVersion(), 0);
    EXPECT_FALSE(DesktopPlatform().AndroidSdkLevel().has_value());
    EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
