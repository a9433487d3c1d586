// Korvo::KorvoMain: the framework's bootstrap component. The first one created starts the
// logging, analytics and ads services, owns them and survives every scene load; any later
// one (a later scene's copy) destroys its own scene object at creation.
#pragma once

#include <memory>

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

    LoggerManager* GetLoggerManager() const { return _loggerManager.get(); }
    Analytics::AnalyticsManager* GetAnalyticsManager() const { return _analyticsManager.get(); }
    AdsManager* GetAdsManager() const { return _adsManager.get(); }

    void OnCreated() override;
    void OnApplicationPause(bool pauseStatus) override;
    void OnDestroyed() override;

private:
    static inline eng::Ref<KorvoMain> _instance;

    std::unique_ptr<LoggerManager> _loggerManager;
    std::unique_ptr<Analytics::AnalyticsManager> _analyticsManager;
    std::unique_ptr<AdsManager> _adsManager;
};

}  // namespace Korvo
