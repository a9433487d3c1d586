// Korvo::KorvoAnalytics: static facade over the AnalyticsManager that KorvoMain creates.
#pragma once

#include <string_view>

namespace Korvo {

namespace Analytics {
class AnalyticsManager;
class InstantEvent;
}  // namespace Analytics

class KorvoAnalytics {
public:
    KorvoAnalytics() = delete;

    // Records the manager; a null argument leaves the facade as it was.
    static void InitialiseAnalytics(Analytics::AnalyticsManager* analyticsManager);
    // Forgets `analyticsManager` if it is the recorded one (its owner is going away).
    static void Detach(const Analytics::AnalyticsManager* analyticsManager);
    // The recorded manager, or null before start-up (to add providers to).
    static Analytics::AnalyticsManager* Manager() { return _analyticsManager; }

    // Hands the event to the manager. Before start-up the event is dropped with a warning.
    static void SendEvent(const Analytics::InstantEvent& instantEvent);
    // Open (timed) events are not supported by any provider here: does nothing.
    static void GetOrCreateOpenEventWithKey(std::string_view key);

private:
    static inline Analytics::AnalyticsManager* _analyticsManager = nullptr;
};

}  // namespace Korvo
