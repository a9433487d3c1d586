// bubbletrack: the game and its command-line modes.
// Every run ends by printing one JSON summary line on standard output.
#include <cstdio>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/Options.h"
#include "engine/backend/headless/HeadlessPlatform.h"

int main(int argc, char** argv) {
    std::string error;
    auto options = bt::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fprintf(stderr, "bubbletrack: %s\n%s", error.c_str(), bt::UsageText());
        return 2;
    }
    if (options->help) {
        std::fputs(bt::UsageText(), stdout);
        return 0;
    }
    eng::HeadlessPlatform platform(options->screenWidth, options->screenHeight);
    bt::RunSummary summary;
    int rc = bt::RunGame(*options, platform, summary);
    std::printf("%s\n", summary.ToJson().c_str());
    return rc;
}
