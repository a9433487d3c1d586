// Korvo::Analytics::AnalyticsProviderInterface: the seam where an analytics back end plugs in
// (the sink that events are handed to). This game has two: JsonLinesAnalyticsProvider (a
// file) and LogAnalyticsProvider (the engine's log).
#pragma once

namespace Korvo::Analytics {

class InstantEvent;

class AnalyticsProviderInterface {
public:
    virtual ~AnalyticsProviderInterface() = default;
    virtual void Initialise() = 0;
    // False when the event could not be delivered; the manager stops handing it on then.
    virtual bool SendEvent(const InstantEvent& instantEvent) = 0;
};

}  // namespace Korvo::Analytics
