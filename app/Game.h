// The program's run, apart from main() so that tests can drive it: the settings and event
// files in the data folder, the content and the scene builder, the start-up through the
// loading scene (or straight at a level), the frame loop on any platform (headless,
// offscreen or a window), recording and replaying touches, the bot, and the summary line.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/Options.h"

namespace eng {
class Platform;
class World;
}  // namespace eng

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

// Frames a run without a window takes when --frames is not given: a short look, or for
// --level-file long enough for any level to end, and then it stops anyway. A window runs
// until it is closed.
inline constexpr uint64_t kDefaultFrames = 600;
inline constexpr uint64_t kLevelFileFrameCap = 36000;

// What a front end adds to a run (the desktop and offscreen program: sound, keys, the debug
// panel, screenshots). Headless runs leave them empty.
struct RunHooks {
    // The world exists and its screen size is set; no scene is loaded yet.
    std::function<void(eng::World&)> started;
    // Frame `frame` has been stepped and is about to be presented.
    std::function<void(eng::World&, uint64_t frame)> presenting;
    // Frame `frame` has been presented.
    std::function<void(eng::World&, uint64_t frame)> presented;
    // The last frame has been presented; the world still lives.
    std::function<void(eng::World&)> finished;
};

// Reads the recording that --replay names into options.replayData and takes the run's seed,
// screen and level from it. False, with the file and line logged, when it cannot be played.
bool LoadReplay(Options& options);

// Runs the game on `platform` (its touches, frame time and screen size) until the frame
// limit, the window closes, or for --level-file (and the no-display demo) until the level's
// win or lose screen has shown. Returns the exit code: 0, or 1 when there is no level to play
// or the recording to replay or to write is unusable. `summary` is filled in either case.
int RunGame(const Options& options, eng::Platform& platform, RunSummary& summary, const RunHooks& hooks = {});

}  // namespace bt
