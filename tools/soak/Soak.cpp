// soak: plays the game headless with the bot for a long run, through every level in order and
// then at random, and reports what a player would suffer over time: faults (warnings and
// errors of the log, by message), stuck states (a screen or a level that does not move on),
// and memory (resident size, and the heap in use under the sanitizers).
//
//   soak [--frames N] [--seed S] [--every N] [--stuck-seconds T]
//
// Build it sanitized (the ./test sanitized build makes build/asan/tools/soak/soak) and run it
// by hand; it prints a line per sample and a summary, and exits 1 when it saw a stuck state
// or an error line.
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "app/Game.h"
#include "app/Options.h"
#include "engine/backend/headless/HeadlessPlatform.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/flow/UserInterfaceManager.h"
#include "game/gameplay/BubbleQueue.h"
#include "game/gameplay/Cannon.h"
#include "game/gameplay/CustomLevel.h"

// The sanitizers' own count of the heap in use, when their runtime is linked in (mallinfo2
// reads nothing under them).
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace {

// Counts log lines by level and message (numbers in a message are kept: they say which).
struct FaultCounter final : eng::LogSink {
    std::map<std::string, long> warnings, errors;
    void Write(eng::LogLevel level, std::string_view message) override {
        if (level == eng::LogLevel::Warning) ++warnings[std::string(message.substr(0, 160))];
        if (level == eng::LogLevel::Error) ++errors[std::string(message.substr(0, 160))];
    }
};

long ResidentKb() {
    std::ifstream in("/proc/self/statm");
    long pages = 0, resident = 0;
    in >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long HeapKb() {
    if (__sanitizer_get_current_allocated_bytes)
        return long(__sanitizer_get_current_allocated_bytes() / 1024);
    return long(mallinfo2().uordblks / 1024);
}

const char* ScreenName(UserInterfaceManager::Screen s) {
    switch (s) {
        case UserInterfaceManager::Screen::None:
            return "play";
        case UserInterfaceManager::Screen::TapToPlay:
            return "tap";
        case UserInterfaceManager::Screen::PreLevel:
            return "pre-level";
        case UserInterfaceManager::Screen::Win:
            return "win";
        case UserInterfaceManager::Screen::Lose:
            return "lose";
    }
    return "?";
}

}  // namespace

int main(int argc, char** argv) {
    uint64_t frames = 600000, every = 36000;
    uint64_t seed = 1;
    double stuckSeconds = 120;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        const double v = std::atof(argv[i + 1]);
        if (a == "--frames")
            frames = uint64_t(v);
        else if (a == "--seed")
            seed = uint64_t(v);
        else if (a == "--every")
            every = uint64_t(v);
        else if (a == "--stuck-seconds")
            stuckSeconds = v;
        else {
            std::fprintf(stderr, "soak: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    const auto dataDir = std::filesystem::temp_directory_path() / ("bt_soak_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dataDir);

    bt::Options options;
    options.headless = true;
    options.autoplay = true;
    options.frames = frames;
    options.seed = seed;
    options.dataDir = dataDir.string();
    eng::HeadlessPlatform platform(options.screenWidth, options.screenHeight);
    platform.SetFrameLimit(frames);

    FaultCounter faults;
    eng::Log::SetConsoleEnabled(false);
    eng::Log::AddSink(&faults);

    long wins = 0, losses = 0, stuck = 0, levelsSeen = 0;
    long rss0 = -1, heap0 = -1, rssMax = 0;
    // What moved last: the screen, the level scene, the chain or the cannon.
    std::string lastState;
    double lastChange = 0;
    int lastLevel = -1;
    bt::RunHooks hooks;
    hooks.levelEnded = [&](eng::World&, const bt::RunSummary& s) { (s.result == "won" ? wins : losses)++; };
    hooks.presented = [&](eng::World& world, uint64_t frame) {
        const double now = world.Clock().unscaledTime;
        UserInterfaceManager* ui = UserInterfaceManager::Instance();
        LevelManager* lm = LevelManager::Instance();
        CustomLevel* level = world.FindComponent<CustomLevel>();
        const int index = lm ? lm->GetCurrentLevelIndex() : -1;
        if (index != lastLevel) {
            ++levelsSeen;
            lastLevel = index;
        }
        int chain = -1, shots = -1;
        if (level) {
            if (BubbleQueue* q = level->_queue.Get()) chain = int(q->GetAllBubbles().size());
            if (Cannon* c = level->_cannon.Get()) shots = c->ShotsFired();
        }
        const std::string state = std::string(ui ? ScreenName(ui->CurrentScreen()) : "none") + " " +
                                  std::to_string(index) + " " + std::to_string(chain) + " " +
                                  std::to_string(shots);
        if (state != lastState) {
            lastState = state;
            lastChange = now;
        } else if (now - lastChange > stuckSeconds) {
            ++stuck;
            std::printf("STUCK at frame %llu: %s unchanged for %.0f s\n", (unsigned long long)frame,
                        state.c_str(), now - lastChange);
            lastChange = now;  // one report per stretch
        }
        if (frame == 1 || frame % every == 0) {
            const long rss = ResidentKb(), heap = HeapKb();
            if (rss0 < 0) rss0 = rss, heap0 = heap;
            rssMax = std::max(rssMax, rss);
            long warnings = 0, errors = 0;
            for (const auto& [m, n] : faults.warnings) warnings += n;
            for (const auto& [m, n] : faults.errors) errors += n;
            std::printf(
                "frame %9llu  level %2d  %-9s  won %4ld  lost %4ld  rss %7ld kB  heap %7ld kB  "
                "warnings %ld  errors %ld\n",
                (unsigned long long)frame, index, ui ? ScreenName(ui->CurrentScreen()) : "none", wins, losses,
                rss, heap, warnings, errors);
            std::fflush(stdout);
        }
    };

    bt::RunSummary summary;
    const int code = bt::RunGame(options, platform, summary, hooks);
    eng::Log::RemoveSink(&faults);
    std::filesystem::remove_all(dataDir);

    std::printf("\nsoak: %llu frames (%.1f h of play), %ld level changes, %ld won, %ld lost, %ld stuck\n",
                (unsigned long long)summary.frames, double(summary.frames) / 60 / 3600, levelsSeen, wins,
                losses, stuck);
    std::printf(
        "soak: resident %ld kB at the start, %ld kB at most, %ld kB at the end; heap %ld kB -> %ld kB\n",
        rss0, rssMax, ResidentKb(), heap0, HeapKb());
    for (const auto& [m, n] : faults.warnings) std::printf("warning x%ld: %s\n", n, m.c_str());
    for (const auto& [m, n] : faults.errors) std::printf("error x%ld: %s\n", n, m.c_str());
    return code != 0 || stuck > 0 || !faults.errors.empty() ? 1 : 0;
}
