// Log lines into the browser's console.
#include "engine/backend/web/WebConsole.h"

#include <emscripten/emscripten.h>

#include <string>

namespace eng {

void ConsoleLogSink::Write(LogLevel level, std::string_view message) {
    const std::string text(message);
    const int kind = level == LogLevel::Error ? 2 : level == LogLevel::Warning ? 1 : 0;
    EM_ASM(
        {
            const text = UTF8ToString($1);
            if ($0 == 2)
                console.error(text);
            else if ($0 == 1)
                console.warn(text);
            else
                console.info(text);
        },
        kind, text.c_str());
}

void ConsolePrint(std::string_view line) {
    const std::string text(line);
    EM_ASM({ console.log(UTF8ToString($0)); }, text.c_str());
}

}  // namespace eng
