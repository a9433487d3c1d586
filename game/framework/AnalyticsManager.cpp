/*
 * Owns a list of analytics providers and passes each event along it in the order they were added,
 * up to the first refusal.
 */
#include "game/framework/AnalyticsManager.h"

#include <string>

#include "engine/core/Log.h"
#include "game/framework/BaseEvent.h"

namespace Korvo::Analytics {

void AnalyticsManager::AddProvider(std::unique_ptr<AnalyticsProviderInterface> provider) {
    if (!provider) return;
    // Set up before it joins the list, so SendEvent cannot reach an uninitialised provider.
    provider->Initialise();
    _providers.push_back(std::move(provider));
}

bool AnalyticsManager::SendEvent(const InstantEvent& instantEvent) {
    for (auto& provider : _providers) {
        if (!provider->SendEvent(instantEvent)) {
            eng::Log::Error("Analytics provider failed to send event " + instantEvent.EventName() +
                            "; later providers skipped");
            return false;
        }
    }
    return true;
}

}  // namespace Korvo::Analytics
