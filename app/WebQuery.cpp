// Query parameters into Options, through the command line's own parser.
#include "app/WebQuery.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

namespace bt {

namespace {

// Gives 0 to 15 for a hex digit in either case, or -1 for any other character, which is how Decode
// tells a real escape from a stray '%'.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// application/x-www-form-urlencoded: '+' is a space, %XX a byte; a broken escape stays as it is.
std::string Decode(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && HexDigit(s[i + 1]) >= 0 && HexDigit(s[i + 2]) >= 0) {
            // The high digit counts sixteen: "%2B" gives 2 * 16 + 11 = 43, a '+'. It goes straight
            // to the output and is not read again, so it stays a plus and does not become a space.
            out += char(HexDigit(s[i + 1]) * 16 + HexDigit(s[i + 2]));
            // Skips the two digits; the loop's own ++i passes the '%'.
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// A switch: present without a value, or 1/true; 0/false turn it off. Anything else: nullopt.
std::optional<bool> Switch(const std::string& value) {
    if (value.empty() || value == "1" || value == "true") return true;
    if (value == "0" || value == "false") return false;
    return std::nullopt;
}

}  // namespace

// Works in two passes: cut the text into decoded key and value pairs, then turn the known keys
// into command-line arguments, which ParseOptions reads together at the end.
WebQuery ParseWebQuery(std::string_view search) {
    if (!search.empty() && search[0] == '?') search.remove_prefix(1);
    std::vector<std::pair<std::string, std::string>> params;
    while (!search.empty()) {
        const size_t amp = search.find('&');
        const std::string_view item = search.substr(0, amp);
        search = amp == std::string_view::npos ? std::string_view{} : search.substr(amp + 1);
        if (item.empty()) continue;
        const size_t eq = item.find('=');
        // Decoding comes after the cuts at '&' and '=', so an escaped "%26" or "%3D" stays part of
        // its key or value. Only the first '=' cuts: "a=b=c" gives "a" and "b=c". Without one the
        // value is empty, which Switch takes as on.
        params.emplace_back(Decode(item.substr(0, eq)),
                            eq == std::string_view::npos ? std::string() : Decode(item.substr(eq + 1)));
    }

    WebQuery query;
    std::vector<std::string> args;
    for (const auto& [key, value] : params) {
        if (key == "seed" || key == "level" || key == "frames") {
            // Each through the command line's parser, alone, so that one bad value costs only itself.
            std::string error;
            if (!ParseOptions({"--" + key, value}, error)) {
                eng::Log::Warning("Page address: " + error + "; " + key + " is left out");
                continue;
            }
            args.push_back("--" + key);
            args.push_back(value);
        } else if (key == "autoplay" || key == "fixed" || key == "debug") {
            const std::optional<bool> on = Switch(value);
            if (!on) {
                eng::Log::Warning("Page address: " + key + " takes no value or 1, true, 0, false, not " +
                                  value + "; it is left out");
                continue;
            }
            // An off switch adds no argument, and "debug=0" gives no warning.
            if (!*on) continue;
            if (key == "autoplay") args.push_back("--autoplay");
            // Kept outside the arguments: Start in WebMain.cpp reads it for the platform's frame
            // time.
            if (key == "fixed") query.fixed = true;
            if (key == "debug")
                eng::Log::Warning(
                    "Page address: debug is ignored: the debug options panel needs the desktop program "
                    "(./play --debug); the debug keys work here too");
        } else {
            eng::Log::Warning("Page address: " + key +
                              " means nothing to the game in a browser; it is left out");
        }
    }
    std::string error;
    // If the arguments fail together, the options keep their defaults, while `fixed` still holds.
    if (auto options = ParseOptions(args, error)) query.options = std::move(*options);
    return query;
}

}  // namespace bt
