// Log lines into the browser's console.
#include "engine/backend/web/WebConsole.h"

#include <emscripten/emscripten.h>

#include <string>

// Passes log messages and script lines to the browser's console through one JavaScript function,
// where a number picks the console method: 2, 1 and 0 for log levels, -1 for plain lines.
EM_JS(void, bt_console_write, (int kind, const char* text), {
    const line = UTF8ToString(text);
    if (kind == 2)
        console.error(line);
    else if (kind == 1)
        console.warn(line);
    else if (kind == 0)
        console.info(line);
    else
        console.log(line);
});

namespace eng {

void ConsoleLogSink::Write(LogLevel level, std::string_view message) {
    // A string_view need not end in a zero byte, which UTF8ToString relies on.
    const std::string text(message);
    bt_console_write(level == LogLevel::Error ? 2 : level == LogLevel::Warning ? 1 : 0, text.c_str());
}

void ConsolePrint(std::string_view line) {
    const std::string text(line);
    bt_console_write(-1, text.c_str());
}

}  // namespace eng
