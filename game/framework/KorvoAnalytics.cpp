/*
 * Forwards events to a manager it borrows but does not own. The owner must record the manager
 * before events can get through, and detach it before destroying it.
 */
#include "game/framework/KorvoAnalytics.h"

#include <string>

#include "engine/core/Log.h"
#include "game/framework/AnalyticsManager.h"
#include "game/framework/BaseEvent.h"

namespace Korvo {

void KorvoAnalytics::InitialiseAnalytics(Analytics::AnalyticsManager* analyticsManager) {
    if (analyticsManager) _analyticsManager = analyticsManager;
}

void KorvoAnalytics::Detach(const Analytics::AnalyticsManager* analyticsManager) {
    // The comparison stops one owner's teardown from clearing a manager that another has recorded
    // since.
    if (analyticsManager && _analyticsManager == analyticsManager) _analyticsManager = nullptr;
}

void KorvoAnalytics::SendEvent(const Analytics::InstantEvent& instantEvent) {
    // The event is not queued, so one sent too early stays lost even after a manager is recorded.
    if (!_analyticsManager) {
        eng::Log::Warning("KorvoAnalytics.SendEvent before start-up; event " + instantEvent.EventName() +
                          " dropped");
        return;
    }
    _analyticsManager->SendEvent(instantEvent);
}

void KorvoAnalytics::GetOrCreateOpenEventWithKey(std::string_view /*key*/) {}

}  // namespace Korvo
