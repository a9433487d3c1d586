// The program's run, apart from main() so that tests can drive it: the settings and event
// files in the data folder, the content and the scene builder, the start-up through the
// loading scene (or straight at a level), the frame loop on any platform (headless,
// offscreen or a window), recording and replaying touches, the bot, and the summary line.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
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
    // A level's win or lose screen has just shown; `summary` is the run's state at that frame.
    std::function<void(eng::World&, const RunSummary& summary)> levelEnded;
    // The last frame has been presented; the world still lives.
    std::function<void(eng::World&)> finished;
    // Where the framework's analytics events go: false, one JSON object a line to
    // analytics.jsonl in the data folder; true, the engine's log (the console in a browser).
    bool analyticsToLog = false;
};

// Reads the recording that --replay names into options.replayData and takes the run's seed,
// screen and level from it. False, with the file and line logged, when it cannot be played.
bool LoadReplay(Options& options);

// Runs the game on `platform` (its touches, frame time and screen size) until the frame
// limit, the window closes, or for --level-file (and the no-display demo) until the level's
// win or lose screen has shown. Returns the exit code: 0, or 1 when there is no level to play
// or the recording to replay or to write is unusable. `summary` is filled in either case.
int RunGame(const Options& options, eng::Platform& platform, RunSummary& summary, const RunHooks& hooks = {});

// The same run in three steps, for a front end that owns the loop (a browser calls one frame
// per animation frame): Begin once, Frame until it returns false, End once. RunGame is
// exactly Begin, Frame while true, End.
class GameRun {
public:
    GameRun(const Options& options, eng::Platform& platform, const RunHooks& hooks = {});
    ~GameRun();
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    // Everything up to the first frame: data folder, content, the first scene. False when the
    // run cannot start (End then returns 1).
    bool Begin();
    // Polls the platform's events and steps, presents one frame. False once the run is over
    // (frame limit, window closed, or the level's end for a single-level run).
    bool Frame();
    // Saves, closes the recording, fills in `summary`; returns the exit code.
    int End(RunSummary& summary);

    // The run's state now, as the summary line would report it.
    RunSummary Summary() const;
    // Null before Begin and after End.
    eng::World* WorldOrNull();

private:
    struct State;
    std::unique_ptr<State> _s;
};

}  // namespace bt
