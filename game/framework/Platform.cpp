/*
 * Answers which platform the program runs on and which major Android version it has. Queries go
 * through Current, which prefers an installed implementation and otherwise uses a built-in desktop
 * one. Names and version numbers are then derived from what that object reports.
 */
#include "game/framework/Platform.h"

#include "engine/core/Log.h"

namespace Korvo::Build {

namespace {
// Borrowed, not owned: an installed object must outlive its use here, and null selects the
// built-in one.
PlatformInterface* g_installed = nullptr;
}  // namespace

PlatformKind DesktopPlatform::Kind() const {
#if defined(__ANDROID__)
    // Android compilers define __linux__ too, so this test has to come before the Linux one.
    return PlatformKind::Android;
#elif defined(__EMSCRIPTEN__)
    return PlatformKind::WebPlayer;
#elif defined(__APPLE__)
    return PlatformKind::MacPlayer;
#elif defined(_WIN32)
    return PlatformKind::WindowsPlayer;
#elif defined(__linux__)
    return PlatformKind::LinuxPlayer;
#else
    return PlatformKind::Unknown;
#endif
}

void Platform::Install(PlatformInterface* platform) {
    g_installed = platform;
}

const PlatformInterface& Platform::Current() {
    // Created on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static DesktopPlatform desktop;
    return g_installed ? *g_installed : desktop;
}

std::string Platform::CurrentPlatformAsString() {
    return PlatformToString(Current().Kind());
}

std::string Platform::PlatformToString(PlatformKind platform) {
    switch (platform) {
        case PlatformKind::MacEditor:
        case PlatformKind::MacPlayer:
            return "OSX";
        case PlatformKind::WindowsPlayer:
        case PlatformKind::WindowsEditor:
            return "Windows";
        case PlatformKind::IPhonePlayer:
            return "iOS";
        case PlatformKind::Android:
            return "Android";
        case PlatformKind::WebPlayer:
            return "WebGL";
        case PlatformKind::LinuxPlayer:
            return "Linux";
        case PlatformKind::Unknown:
            // Leaves the switch for the error path, which a value outside the enumeration also
            // reaches; the caller then gets an empty string.
            break;
    }
    eng::Log::Error("PlatformToString: unsupported platform " + std::to_string(static_cast<int>(platform)));
    return {};
}

int Platform::GetMajorOSVersion() {
    const PlatformInterface& p = Current();
    // Zero means "no Android version": the editor and all other platforms stop here without an
    // error.
    if (p.IsEditor() || p.Kind() != PlatformKind::Android) return 0;
    std::optional<int> level = p.AndroidSdkLevel();
    if (!level) {
        eng::Log::Error("GetMajorOSVersion failed. Unable to fetch Android SDK version.");
        // Level 0 maps to version 0, so a failed lookup returns the same value as a non-Android
        // platform and differs only by the logged error.
        level = 0;
    }
    return MajorVersionForSdkLevel(*level);
}

int Platform::MajorVersionForSdkLevel(int sdkLevel) {
    if (sdkLevel == 0) return 0;
    // The tests run upwards, so each needs only its upper bound: level 22 fails "<= 20", passes
    // "<= 22" and gives 5.
    if (sdkLevel < 5) return 1;
    if (sdkLevel <= 10) return 2;
    if (sdkLevel <= 13) return 3;
    if (sdkLevel <= 20) return 4;
    if (sdkLevel <= 22) return 5;
    if (sdkLevel == 23) return 6;
    if (sdkLevel <= 25) return 7;
    if (sdkLevel <= 27) return 8;
    if (sdkLevel == 28) return 9;
    return 10;
}

}  // namespace Korvo::Build
