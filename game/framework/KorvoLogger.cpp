/*
 * Routes log messages to the recorded LoggerManager, or directly to the engine's log while there
 * is none. Each call checks the pointer afresh, so logging works before InitialiseLogger and after
 * Detach alike.
 */
#include "game/framework/KorvoLogger.h"

#include "engine/core/Log.h"
#include "game/framework/LoggerManager.h"

namespace Korvo {

void KorvoLogger::InitialiseLogger(LoggerManager* loggerManager) {
    if (loggerManager) _loggerManager = loggerManager;
}

void KorvoLogger::Detach(const LoggerManager* loggerManager) {
    // A null argument, or a manager other than the recorded one, changes nothing.
    if (loggerManager && _loggerManager == loggerManager) _loggerManager = nullptr;
}

void KorvoLogger::Info(std::string_view message) {
    if (_loggerManager)
        _loggerManager->Info(message);
    else
        eng::Log::Info(message);
}

void KorvoLogger::Warning(std::string_view message) {
    if (_loggerManager)
        _loggerManager->Warning(message);
    else
        eng::Log::Warning(message);
}

void KorvoLogger::Error(std::string_view message) {
    if (_loggerManager)
        _loggerManager->Error(message);
    else
        eng::Log::Error(message);
}

void KorvoLogger::Assert(bool condition, std::string_view message) {
    // The manager receives the condition and tests it itself; the fallback must test it here, so a
    // true condition logs nothing on either path.
    if (_loggerManager)
        _loggerManager->Assert(condition, message);
    else if (!condition)
        eng::Log::Error(message);
}

}  // namespace Korvo
