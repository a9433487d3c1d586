/*
 * Passes each message unchanged to the engine's log at the matching level.
 */
#include "game/framework/LoggerManager.h"

#include "engine/core/Log.h"

namespace Korvo {

void LoggerManager::Info(std::string_view message) {
    eng::Log::Info(message);
}
void LoggerManager::Warning(std::string_view message) {
    eng::Log::Warning(message);
}
void LoggerManager::Error(std::string_view message) {
    eng::Log::Error(message);
}

void LoggerManager::Assert(bool condition, std::string_view message) {
    // Execution continues after a false condition, so callers must still handle that case
    // themselves.
    if (!condition) eng::Log::Error(message);
}

}  // namespace Korvo
