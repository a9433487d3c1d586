#include "game/framework/KorvoMain.h"

#include <utility>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "game/framework/KorvoAds.h"
#include "game/framework/KorvoAnalytics.h"
#include "game/framework/KorvoLogger.h"

namespace Korvo {

void KorvoMain::OnCreated() {
    if (_instance) {
        // A later scene's copy: only the first bootstrap lives.
        eng::Destroy(Owner());
        return;
    }
    _instance.Reset(this);
    Owner().SurviveSceneLoads();

    _loggerManager = std::make_unique<LoggerManager>();
    KorvoLogger::InitialiseLogger(_loggerManager.get());

    _analyticsManager = std::make_unique<Analytics::AnalyticsManager>();
    _analyticsManager->Initialise();
    for (const ProviderFactory& make : _providerFactories)
        if (make) _analyticsManager->AddProvider(make());
    KorvoAnalytics::InitialiseAnalytics(_analyticsManager.get());

    _adsManager = std::make_unique<AdsManager>();
    _adsManager->Initialise();
    KorvoAds::InitialiseAds(_adsManager.get());
}

void KorvoMain::SetAnalyticsProviders(std::vector<ProviderFactory> factories) {
    _providerFactories = std::move(factories);
}

void KorvoMain::OnApplicationPause(bool pauseStatus) {
    if (_adsManager) _adsManager->DoOnApplicationPause(pauseStatus);
    if (_analyticsManager) _analyticsManager->DoOnApplicationPause(pauseStatus);
}

void KorvoMain::OnDestroyed() {
    // The services die with their owner (the world shuts down); the facades must not keep
    // pointing at them. A rejected copy owns nothing, so this does nothing for it.
    KorvoLogger::Detach(_loggerManager.get());
    KorvoAnalytics::Detach(_analyticsManager.get());
    KorvoAds::Detach(_adsManager.get());
}

}  // namespace Korvo
