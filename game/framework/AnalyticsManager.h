// Korvo::Analytics::AnalyticsManager: the analytics service behind KorvoAnalytics. It hands
// each event to its providers in order. It starts with none; KorvoMain's start-up adds the
// ones the run chose (the JSON-lines file, or the log in a browser) through AddProvider.
#pragma once

#include <memory>
#include <vector>

#include "game/framework/AnalyticsProviderInterface.h"

namespace Korvo::Analytics {

class AnalyticsManager {
public:
    AnalyticsManager() = default;
    AnalyticsManager(const AnalyticsManager&) = delete;
    AnalyticsManager& operator=(const AnalyticsManager&) = delete;

    // Creates no providers.
    void Initialise() {}
    void DoOnApplicationPause(bool /*pauseStatus*/) {}

    // Initialises the provider and appends it; a null provider is ignored.
    void AddProvider(std::unique_ptr<AnalyticsProviderInterface> provider);
    size_t ProviderCount() const { return _providers.size(); }

    // Each provider in list order; the first that fails ends the loop (the rest are skipped)
    // and the result is false. With no providers it does nothing and returns true.
    bool SendEvent(const InstantEvent& instantEvent);

private:
    // Seams for built-in providers; this build has none, and nothing calls them.
    void CreateProviders() {}
    void CreateHostedServiceProvider() {}

    std::vector<std::unique_ptr<AnalyticsProviderInterface>> _providers;
};

}  // namespace Korvo::Analytics
