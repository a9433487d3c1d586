/*
 * Turns the argument list into an Options in one pass from left to right, stopping at the first
 * argument it cannot accept. Options that take a value consume the following argument too, and
 * numbers go through one strict parser, so a bad value is reported instead of being half read.
 * Arguments without a leading dash are collected in order for the caller to interpret. Conflicts
 * between options are checked after the pass, so their order on the command line does not matter.
 */
#include "app/Options.h"

#include <charconv>

namespace bt {

namespace {
// Accepts s just when the whole text is a number that fits T. from_chars stops at the first
// character it cannot use, so "12abc" parses 12 but fails the end check; empty text and overflow
// fail through ec.
template <class T>
bool ParseNumber(const std::string& s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}
}  // namespace

const char* UsageText() {
    return "usage: bubbletrack [options]\n"
           "  --data-dir DIR        settings, game events and recordings live here\n"
           "  --seed N              seed of the game's random numbers\n"
           "  --level N             start at scene index N\n"
           "  --level-file FILE     play just the level in FILE\n"
           "  --screen WxH          screen size in pixels (default 1080x1920)\n"
           "  --offscreen           render without a display\n"
           "  --headless            no window, no drawing; as fast as possible\n"
           "  --frames N            stop after N frames\n"
           "  --record FILE         write the run's touches\n"
           "  --replay FILE         play back recorded touches\n"
           "  --screenshot FILE     save a PNG of the frame given by --at\n"
           "  --at FRAME            the frame of --screenshot (default: the last one)\n"
           "  --autoplay            the bot plays\n"
           "  --debug               the debug options panel\n"
           "  --log FILE            also write the log to FILE\n";
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Advances the loop's own index, so the value is not looked at again as an option. The
        // value is taken even if it starts with a dash, which is how "--level -3" reaches the
        // range check and its own message.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return std::nullopt;
        } else if (a == "--seed") {
            uint64_t s;
            if (!value(v)) return std::nullopt;
            // The comma expression sets the error and then yields nullopt, as in the checks below.
            // A minus sign fails here because from_chars does not take one for an unsigned type.
            if (!ParseNumber(v, s)) return error = "--seed needs a whole number, not " + v, std::nullopt;
            o.seed = s;
        } else if (a == "--level") {
            int n;
            if (!value(v)) return std::nullopt;
            if (!ParseNumber(v, n) || n < 0)
                return error = "--level needs a scene index, not " + v, std::nullopt;
            o.level = n;
        } else if (a == "--level-file") {
            if (!value(o.levelFile)) return std::nullopt;
        } else if (a == "--screen") {
            if (!value(v)) return std::nullopt;
            size_t x = v.find('x');
            int w = 0, h = 0;
            // Splits at the first lower-case x: "1080x1920" gives 1080 and 1920, while "10x20x30"
            // fails on "20x30". The bounds match those in Recording.cpp's ReadHeader, so a size
            // accepted here can also be read back from a recording.
            if (x == std::string::npos || !ParseNumber(v.substr(0, x), w) ||
                !ParseNumber(v.substr(x + 1), h) || w < 16 || h < 16 || w > 16384 || h > 16384)
                return error = "--screen needs WIDTHxHEIGHT in pixels, not " + v, std::nullopt;
            o.screenWidth = w;
            o.screenHeight = h;
        } else if (a == "--offscreen") {
            o.offscreen = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--frames") {
            if (!value(v)) return std::nullopt;
            if (!ParseNumber(v, o.frames))
                return error = "--frames needs a whole number, not " + v, std::nullopt;
        } else if (a == "--record") {
            if (!value(o.record)) return std::nullopt;
        } else if (a == "--replay") {
            if (!value(o.replay)) return std::nullopt;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return std::nullopt;
        } else if (a == "--at") {
            if (!value(v)) return std::nullopt;
            if (!ParseNumber(v, o.screenshotAt))
                return error = "--at needs a frame number, not " + v, std::nullopt;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--debug") {
            o.debug = true;
        } else if (a == "--log") {
            if (!value(o.logFile)) return std::nullopt;
        } else if (!a.empty() && a[0] == '-') {
            // Reached by a lone "-" as well as by misspelt options.
            error = "unknown option " + a;
            return std::nullopt;
        } else {
            o.positional.push_back(a);
        }
    }
    if (!o.record.empty() && !o.replay.empty()) {
        error = "--record and --replay do not go together";
        return std::nullopt;
    }
    return o;
}

}  // namespace bt
