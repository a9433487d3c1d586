// Korvo::Build::Platform: queries about the platform the game runs on. They go through a
// small PlatformInterface, so a mobile backend can answer them from its runtime and tests can
// pretend to be a phone. Without an installed one, DesktopPlatform answers for the build.
#pragma once

#include <optional>
#include <string>

namespace Korvo::Build {

enum class PlatformKind {
    MacEditor,
    MacPlayer,
    WindowsPlayer,
    WindowsEditor,
    IPhonePlayer,
    Android,
    WebPlayer,
    LinuxPlayer,
    Unknown,
};

class PlatformInterface {
public:
    virtual ~PlatformInterface() = default;
    virtual PlatformKind Kind() const = 0;
    // Running inside the makers' editing tools rather than as the game.
    virtual bool IsEditor() const { return false; }
    // Android only: the runtime's SDK level (android.os.Build$VERSION.SDK_INT, read through
    // the runtime bridge, class handle released afterwards); nothing when that failed.
    virtual std::optional<int> AndroidSdkLevel() const = 0;
};

// The platform this program was compiled for. Knows no SDK level: a real Android backend
// installs its own implementation.
class DesktopPlatform final : public PlatformInterface {
public:
    PlatformKind Kind() const override;
    std::optional<int> AndroidSdkLevel() const override { return std::nullopt; }
};

class Platform {
public:
    Platform() = delete;

    // Not owned; it must outlive its use. Null goes back to DesktopPlatform.
    static void Install(PlatformInterface* platform);
    static const PlatformInterface& Current();

    static std::string CurrentPlatformAsString();
    // "OSX", "Windows", "iOS", "Android", "WebGL", and "Linux" for this desktop build.
    // A platform outside the table logs an error and gives the empty string.
    static std::string PlatformToString(PlatformKind platform);

    // No iOS build exists: always false.
    static bool IsAnyNewIPhone() { return false; }
    static bool IsAnyIPhone() { return false; }
    static bool IsAnyIPad() { return false; }

    // The Android major version; 0 in the editor and on every platform other than Android.
    // A failed SDK lookup logs an error and counts as level 0.
    static int GetMajorOSVersion();
    // The major version for an SDK level (0 → 0, below 5 → 1, ... 29 and above → 10).
    static int MajorVersionForSdkLevel(int sdkLevel);
};

}  // namespace Korvo::Build
