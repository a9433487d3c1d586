// Korvo::LoggerManager: the logging service behind KorvoLogger. Writes to the engine's log.
#pragma once

#include <string_view>

namespace Korvo {

class LoggerManager {
public:
    void Initialise() {}
    void DoOnApplicationPause(bool /*pauseStatus*/) {}

    void Info(std::string_view message);
    void Warning(std::string_view message);
    void Error(std::string_view message);
    // A false condition writes the message as an error; it never stops the program.
    void Assert(bool condition, std::string_view message);
};

}  // namespace Korvo
