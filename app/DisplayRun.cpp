// The window and offscreen run: platform choice and fallbacks, sound, keys, panel, screenshots.
#include "app/DisplayRun.h"

#include <cstdlib>
#include <filesystem>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <memory>
#include <string>

#include "app/DebugPanel.h"
#include "engine/audio/AudioSystem.h"
#include "engine/backend/headless/HeadlessPlatform.h"
#include "engine/backend/openal/OpenALAudioBackend.h"
#include "engine/backend/sdl/SdlPlatform.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Keyboard.h"
#include "engine/settings/SettingsStore.h"
#include "game/audio/SoundContent.h"
#include "game/scenes/ContentLoader.h"

namespace bt {

namespace fs = std::filesystem;

namespace {

fs::path DataDir(const Options& o) {
    return o.dataDir.empty() ? eng::SettingsStore::DefaultPath().parent_path() : fs::path(o.dataDir);
}

// Offscreen runs are for screenshots and checks, and nobody hears them: unless the caller
// configured OpenAL (a test's wave writer, say), their sound stays with the engine's silent
// backend, which keeps time with the frames and costs nothing to open.
bool OpenALConfigured() {
    return std::getenv("ALSOFT_CONF") || std::getenv("ALSOFT_DRIVERS");
}

// The platform the options ask for. Without a display it falls back to the offscreen demo,
// changing `options` to match; null (and `error`) when there is no offscreen GL either.
std::unique_ptr<eng::SdlPlatform> OpenPlatform(Options& options, eng::SdlPlatformConfig& config,
                                               std::string& error) {
    config.offscreen = options.offscreen;
    config.width = options.screenWidth;
    config.height = options.screenHeight;
    // A recorded or replayed run steps whole 60ths of a second, so that it can be repeated.
    if (!options.record.empty() || !options.replay.empty()) config.fixedFrameSeconds = 1.0f / 60;
    auto platform = eng::SdlPlatform::Create(config, error);
    if (platform || config.offscreen) return platform;

    options.offscreen = config.offscreen = true;
    options.oneLevel = options.replay.empty();  // a replay runs as long as its recording
    // Software GL draws a phone-sized frame slowly: the demo shows the same view at half
    // the size unless a screen was asked for.
    if (options.screenWidth == Options{}.screenWidth && options.screenHeight == Options{}.screenHeight &&
        options.replay.empty()) {
        options.screenWidth = config.width = Options{}.screenWidth / 2;
        options.screenHeight = config.height = Options{}.screenHeight / 2;
    }
    if (options.replay.empty()) options.autoplay = true;
    if (options.screenshot.empty()) options.screenshot = (DataDir(options) / "last-frame.png").string();
    eng::Log::Info("No window (" + error + "): playing one level offscreen" +
                   (options.autoplay ? std::string(" with the bot") : std::string()) +
                   "; its last frame goes to " + options.screenshot);
    return eng::SdlPlatform::Create(config, error);
}

// A software GL and its shader compiler free many large blocks at start-up (compile buffers,
// texture staging); glibc's default then raises its mmap threshold and keeps such blocks in
// the heap for good, about 2 MB of peak memory here. Fixed thresholds send blocks from 128 KB
// up back to the system when freed, while the heap top is kept up to 4 MB so that the blocks
// a frame takes and gives back do not cost a system call each frame.
void KeepLargeFreedBlocksOutOfTheHeap() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 4 * 1024 * 1024);
#endif
}

int RunHeadlessInstead(Options options, const std::string& error, RunSummary& summary,
                       const RunHooks& extra) {
    eng::Log::Warning("No offscreen rendering either (" + error + "): running headless");
    if (!options.screenshot.empty())
        eng::Log::Warning("No screenshot without rendering: " + options.screenshot);
    options.offscreen = false;
    options.headless = true;
    eng::HeadlessPlatform headless(options.screenWidth, options.screenHeight);
    return RunGame(options, headless, summary, extra);
}

// What the display adds to the run: sound, the debug keys, the first-frame line and the
// screenshot. Its hooks run before the caller's `extra` ones.
struct DisplayFrontEnd {
    const Options& options;
    eng::SdlPlatform& platform;
    const RunHooks& extra;
    bool sound = true;  // through OpenAL
    eng::World* world = nullptr;
    bool warnedKeyWhileRecording = false;
    bool screenshotTaken = false;

    void Started(eng::World& w) {
        world = &w;
        if (sound) w.System<eng::AudioSystem>().InstallBackend(std::make_unique<eng::OpenALAudioBackend>());
        platform.SetKeyHandler([this](eng::KeyCode key) { KeyPressed(key); });
        if (extra.started) extra.started(w);
    }
    void KeyPressed(eng::KeyCode key) {
        if (!world || !options.replay.empty()) return;  // a replay's run is the recording's alone
        if (!options.record.empty() && !warnedKeyWhileRecording) {
            eng::Log::Warning(
                "A key was pressed while recording: recordings keep touches only, so a "
                "replay of this run will differ from here on");
            warnedKeyWhileRecording = true;
        }
        world->System<eng::Keyboard>().PushKeyDown(key);
    }
    void Presenting(eng::World& w, uint64_t frame) {
        if (!options.screenshot.empty() && frame == options.screenshotAt) {
            platform.RequestScreenshot(options.screenshot);
            screenshotTaken = true;
        }
        if (extra.presenting) extra.presenting(w, frame);
    }
    void Presented(eng::World& w, uint64_t frame) {
        // What start-up time is measured to (bench/app).
        if (frame == 1) eng::Log::Info("First frame shown");
        if (extra.presented) extra.presented(w, frame);
    }
    void Finished(eng::World& w) {
        if (!options.screenshot.empty() && !screenshotTaken) {
            if (options.screenshotAt > 0)
                eng::Log::Warning("The run ended at frame " + std::to_string(w.Clock().frameCount) +
                                  ", before --at " + std::to_string(options.screenshotAt) +
                                  ": its last frame is saved instead");
            platform.RequestScreenshot(options.screenshot);
            platform.Present(w);
        }
        if (extra.finished) extra.finished(w);
        platform.SetKeyHandler({});
        world = nullptr;
    }
    RunHooks Hooks() {
        RunHooks hooks;
        hooks.started = [this](eng::World& w) { Started(w); };
        hooks.presenting = [this](eng::World& w, uint64_t frame) { Presenting(w, frame); };
        hooks.presented = [this](eng::World& w, uint64_t frame) { Presented(w, frame); };
        hooks.levelEnded = extra.levelEnded;
        hooks.finished = [this](eng::World& w) { Finished(w); };
        return hooks;
    }
};

}  // namespace

int RunWithDisplay(Options options, RunSummary& summary, const RunHooks& extra) {
    if (!options.replay.empty() && !options.replayData && !LoadReplay(options)) return 1;
    KeepLargeFreedBlocksOutOfTheHeap();
    // Opening the window and its GL is the slowest part of start-up: the sounds are made on a
    // worker meanwhile, and the sound manager takes them over in the first frame.
    korvo::MakeSoundListAhead(content::ContentDir());
    eng::SdlPlatformConfig config;
    std::string error;
    std::unique_ptr<eng::SdlPlatform> platform = OpenPlatform(options, config, error);
    if (!platform) return RunHeadlessInstead(options, error, summary, extra);

    std::unique_ptr<DebugPanel> panel;
    if (options.debug) {
        panel = DebugPanel::Install(*platform, error);
        if (!panel) eng::Log::Warning("No debug panel: " + error);
    }
    DisplayFrontEnd frontEnd{options, *platform, extra};
    frontEnd.sound = !config.offscreen || OpenALConfigured();
    const int rc = RunGame(options, *platform, summary, frontEnd.Hooks());
    panel.reset();
    return rc;
}

}  // namespace bt
