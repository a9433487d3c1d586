// The level check for makers: `bubbletrack check-levels` plays every level of the build list
// (or the level files given) headless with the bot over several seeds, prints a table per
// level (win rate, median shots and seconds to win, highest value made, how often the chain
// reached the last tenth of its track) and, with --plot, a PNG chart of the ramp. It fails
// when a file cannot be played (naming the file and the field), when a level cannot be won
// at all, or when a level is won without a shot.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "game/gameplay/BubbleType.h"
#include "game/scenes/LevelScene.h"

namespace tools {

struct BotRunOptions {
    uint32_t seed = 1;
    // Play stops after this much real time (at 60 frames a second) and counts as not won.
    double maxSeconds = 600;
};

struct BotRun {
    bool won = false;
    bool lost = false;
    int shots = 0;
    // Real time from the start of play to the level's end (or to the cap), in seconds.
    double seconds = 0;
    EBubbleType highest = EBubbleType::B_1;
    bool reachedLastTenth = false;
    uint64_t frames = 0;
    int errorLines = 0;
    std::string firstError;
};

// A headless game in which the bot plays level after level, each from a freshly built
// scene, as a replay in the game would: the managers that survive scene loads (and the
// sounds and textures made at start) are made once, so a run costs only its own play.
// One arena at a time: like the game, it relies on single-instance managers.
class BotArena {
public:
    explicit BotArena(std::shared_ptr<const scenes::GameContent> content, int screenWidth = 1080,
                      int screenHeight = 1920);
    ~BotArena();
    BotArena(const BotArena&) = delete;
    BotArena& operator=(const BotArena&) = delete;

    // Plays one level file with the bot, from the pre-level panel to the level's end.
    BotRun Play(const std::filesystem::path& levelFile, const BotRunOptions& options);

private:
    std::shared_ptr<const scenes::GameContent> _content;
    std::unique_ptr<eng::World> _world;
};

// One run in an arena of its own.
BotRun PlayLevelWithBot(std::shared_ptr<const scenes::GameContent> content,
                        const std::filesystem::path& levelFile, const BotRunOptions& options);

struct LevelReport {
    std::string name;
    std::filesystem::path file;
    std::string track;
    EBubbleType goal = EBubbleType::B_1;
    int chainLength = 0;
    bool centred = false;
    std::vector<BotRun> runs;
    // Set when the file cannot be played at all; the runs are then empty.
    std::string error;
    std::vector<std::string> problems;

    double WinRate() const;
    std::optional<double> MedianShots() const;
    std::optional<double> MedianSeconds() const;
    EBubbleType Highest() const;
    int LastTenthRuns() const;
};

// Reads a level file and checks what can be checked without playing it; `content` provides
// the tracks. Fills file, name, track, goal, chain length, mode, error and problems.
LevelReport InspectLevel(const scenes::GameContent& content, const std::filesystem::path& file,
                         const std::string& name);

// A PNG of win rate (bars) and median seconds to win (dots) by level.
bool WriteRampChart(const std::vector<LevelReport>& reports, const std::string& file);

// The subcommand: args are what follows "check-levels" on the command line:
//   [--seeds N] [--first-seed S] [--plot FILE] [--content DIR] [--max-seconds T] [LEVEL.json ...]
// Returns the exit code: 0 when every level passes, 1 when one fails, 2 on bad arguments.
int RunCheckLevels(const std::vector<std::string>& args);
int RunCheckLevels(const std::vector<std::string>& args, std::ostream& out);

}  // namespace tools
