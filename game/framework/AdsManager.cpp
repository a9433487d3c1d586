/*
 * Writes one line to the engine's log per call and returns at once; the finish callbacks are not
 * run, so nothing may wait on them.
 */
#include "game/framework/AdsManager.h"

#include "engine/core/Log.h"

namespace Korvo {

void AdsManager::Initialise() {
    eng::Log::Info("Ads: no ad network on this platform; ads are off");
}

void AdsManager::ShowInterstitial(const Callback& /*finishCallback*/) {
    eng::Log::Info("Ads: interstitial requested; no ad network, nothing shown");
}

void AdsManager::ShowRewardedVideo(const Callback& /*finishCallback*/) {
    eng::Log::Info("Ads: rewarded video requested; no ad network, nothing shown");
}

}  // namespace Korvo
