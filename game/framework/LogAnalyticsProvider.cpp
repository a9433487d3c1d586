/*
 * Sends events to the engine's log, reusing the file sink's static formatter, so no file is
 * opened.
 */
#include "game/framework/LogAnalyticsProvider.h"

#include "engine/core/Log.h"
#include "game/framework/JsonLinesAnalyticsProvider.h"

namespace Korvo::Analytics {

bool LogAnalyticsProvider::SendEvent(const InstantEvent& instantEvent) {
    eng::Log::Info("Analytics: " + JsonLinesAnalyticsProvider::ToJsonLine(instantEvent));
    return true;
}

}  // namespace Korvo::Analytics
