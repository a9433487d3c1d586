// The log in the browser's console, at the matching level: errors with console.error,
// warnings with console.warn, information with console.info; and plain lines for scripts
// (the summary) with console.log.
#pragma once

#include <string_view>

#include "engine/core/Log.h"

namespace eng {

class ConsoleLogSink final : public LogSink {
public:
    void Write(LogLevel level, std::string_view message) override;
};

// One line on console.log, for scripts that read the console.
void ConsolePrint(std::string_view line);

}  // namespace eng
