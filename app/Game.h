// The program's run, apart from main() so that tests can drive it: the settings and event
// files in the data folder, the content and the scene builder, the start-up without a
// loading scene, the frame loop on a platform, and the summary line of the run.
#pragma once

#include <cstdint>
#include <string>

#include "app/Options.h"

namespace eng {
class HeadlessPlatform;
}

namespace bt {

// The level's state when the run ended, as the summary line reports it.
struct RunSummary {
    int level = 0;                   // the build index of the level scene (1 for --level-file)
    std::string result = "running";  // "won", "lost" or "running"
    int score = 0;
    uint64_t frames = 0;
    int shots = 0;   // bubbles fired in this level
    int merges = 0;  // merges scored in this level
    int chain = 0;   // bubbles left in the chain

    // {"level":N,"result":"...","score":S,"frames":F,"shots":K,"merges":M,"chain":C}
    std::string ToJson() const;
};

// Frames a run takes when --frames is not given: a short look, or for --level-file long
// enough for any level to end, and then it stops anyway.
inline constexpr uint64_t kDefaultFrames = 600;
inline constexpr uint64_t kLevelFileFrameCap = 36000;

// Runs the game headless on `platform` (its touches, frame time and screen size) until the
// frame limit, or for --level-file until the level's win or lose screen has shown. Returns the
// exit code: 0, or 1 when there is no level to play. `summary` is filled in either case.
int RunGame(const Options& options, eng::HeadlessPlatform& platform, RunSummary& summary);

}  // namespace bt
