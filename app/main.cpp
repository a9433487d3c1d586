// bubbletrack: the game and its command-line modes (README.md): a window, offscreen frames,
// headless runs, recordings and replays, the bot, and the makers' `check-levels`.
// Every run ends by printing one JSON summary line on standard output.
#include <cstdio>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/Options.h"
#include "engine/backend/headless/HeadlessPlatform.h"
#include "engine/core/Log.h"
#include "game/flow/DebugOptions.h"
#include "tools/checklevels/CheckLevels.h"

#if BT_HAS_DISPLAY
#include "app/DisplayRun.h"
#endif

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "check-levels")
        return tools::RunCheckLevels(std::vector<std::string>(args.begin() + 1, args.end()));

    std::string error;
    auto options = bt::ParseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "bubbletrack: %s\n%s", error.c_str(), bt::UsageText());
        return 2;
    }
    if (options->help) {
        std::fputs(bt::UsageText(), stdout);
        return 0;
    }
    if (!options->positional.empty()) {
        std::fprintf(stderr, "bubbletrack: unknown command %s\n%s", options->positional[0].c_str(),
                     bt::UsageText());
        return 2;
    }
    if (!options->logFile.empty()) eng::Log::OpenFile(options->logFile);
    DebugOptions::Instance();  // the panel's options object lives from the start

    bt::RunSummary summary;
    int rc = 1;
#if BT_HAS_DISPLAY
    const bool display = !options->headless;
#else
    const bool display = false;
    if (!options->headless) eng::Log::Info("This build has no display backend: running headless");
#endif
    if (display) {
#if BT_HAS_DISPLAY
        rc = bt::RunWithDisplay(*options, summary);
#endif
    } else if (options->replay.empty() || bt::LoadReplay(*options)) {
        if (!options->screenshot.empty())
            eng::Log::Warning("No screenshot in a headless run: " + options->screenshot);
        eng::HeadlessPlatform platform(options->screenWidth, options->screenHeight);
        rc = bt::RunGame(*options, platform, summary);
    }
    std::printf("%s\n", summary.ToJson().c_str());
    return rc;
}
