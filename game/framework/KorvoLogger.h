// Korvo::KorvoLogger: static facade over the LoggerManager that KorvoMain creates at start-up.
// Before start-up (or after its owner is gone) lines go straight to the engine's log, so a
// message is never lost and nothing dereferences a missing manager.
#pragma once

#include <string_view>

namespace Korvo {

class LoggerManager;

class KorvoLogger {
public:
    KorvoLogger() = delete;

    // Records the manager; a null argument leaves the facade as it was.
    static void InitialiseLogger(LoggerManager* loggerManager);
    // Forgets `loggerManager` if it is the recorded one (its owner is going away).
    static void Detach(const LoggerManager* loggerManager);
    static bool IsInitialised() { return _loggerManager != nullptr; }

    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Assert(bool condition, std::string_view message);

private:
    static inline LoggerManager* _loggerManager = nullptr;
};

}  // namespace Korvo
