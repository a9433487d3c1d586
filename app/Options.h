// The program's command line (see README.md): parsed into Options, with a readable error
// for anything it does not understand.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bt {

struct Recording;

struct Options {
    std::string dataDir;
    std::optional<uint64_t> seed;
    std::optional<int> level;
    std::string levelFile;
    int screenWidth = 1080;
    int screenHeight = 1920;
    bool offscreen = false;
    bool headless = false;
    uint64_t frames = 0;  // 0: no limit
    std::string record;
    std::string replay;
    std::string screenshot;
    uint64_t screenshotAt = 0;  // 0: the run's last frame
    bool autoplay = false;
    bool debug = false;
    std::string logFile;
    bool help = false;
    std::vector<std::string> positional;  // a subcommand such as check-levels, and its arguments

    // Set by the program, not by the command line: end once the first level's win or lose
    // screen has shown (the no-display demo), and the recording --replay names, once read.
    bool oneLevel = false;
    std::shared_ptr<const Recording> replayData;
};

// Parses argv; on failure returns nullopt and sets `error`.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);
const char* UsageText();

}  // namespace bt
