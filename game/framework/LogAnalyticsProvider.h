// Korvo::Analytics::LogAnalyticsProvider: an analytics sink that writes each event as an
// information line of the engine's log, "Analytics: " followed by the event's JSON line (the
// same text the JSON-lines file holds). In the browser the log is the page's console.
#pragma once

#include "game/framework/AnalyticsProviderInterface.h"

namespace Korvo::Analytics {

class LogAnalyticsProvider final : public AnalyticsProviderInterface {
public:
    void Initialise() override {}
    bool SendEvent(const InstantEvent& instantEvent) override;
};

}  // namespace Korvo::Analytics
