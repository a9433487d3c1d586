// Korvo::KorvoMain: the framework's bootstrap component. The first one created starts the
// logging, analytics and ads services, owns them and survives every scene load; any later
// one (a later scene's copy) destroys its own scene object at creation. The game's scenes
// place it with the other survivors (scenes::CreateSurvivors), so it is up in the first scene
// that runs, whichever that is.
//
// The analytics providers are the run's choice, made before the first scene: the program
// names them with SetAnalyticsProviders (the JSON-lines file in the data folder on the
// desktop, the log, which is the console, in the browser), and start-up adds one of each.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/framework/AdsManager.h"
#include "game/framework/AnalyticsManager.h"
#include "game/framework/LoggerManager.h"

namespace Korvo {

class KorvoMain final : public eng::Component {
public:
    // The component that performed start-up, or null (also once it is gone).
    static KorvoMain* Instance() { return _instance.Get(); }

    using ProviderFactory = std::function<std::unique_ptr<Analytics::AnalyticsProviderInterface>()>;
    // The providers the next start-up adds, in order; empty (the default) adds none.
    static void SetAnalyticsProviders(std::vector<ProviderFactory> factories);

    LoggerManager* GetLoggerManager() const { return _loggerManager.get(); }
    Analytics::AnalyticsManager* GetAnalyticsManager() const { return _analyticsManager.get(); }
    AdsManager* GetAdsManager() const { return _adsManager.get(); }

    void OnCreated() override;
    void OnApplicationPause(bool pauseStatus) override;
    void OnDestroyed() override;

private:
    static inline eng::Ref<KorvoMain> _instance;
    static inline std::vector<ProviderFactory> _providerFactories;

    std::unique_ptr<LoggerManager> _loggerManager;
    std::unique_ptr<Analytics::AnalyticsManager> _analyticsManager;
    std::unique_ptr<AdsManager> _adsManager;
};

}  // namespace Korvo
