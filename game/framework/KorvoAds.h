// Korvo::KorvoAds: static facade over the AdsManager that KorvoMain creates. No ad is ever
// shown: the show operations run the caller's callback at once, before they return.
#pragma once

#include "game/framework/Callback.h"

namespace Korvo {

class AdsManager;

class KorvoAds {
public:
    KorvoAds() = delete;

    // Records the manager; a null argument leaves the facade as it was.
    static void InitialiseAds(AdsManager* adsManager);
    // Forgets `adsManager` if it is the recorded one (its owner is going away).
    static void Detach(const AdsManager* adsManager);
    static AdsManager* Manager() { return _adsManager; }

    // Runs `finishCallback` at once when there is one; the manager is not consulted.
    static void ShowInterstitial(const Callback& finishCallback);
    static void ShowRewardedVideo(const Callback& finishCallback);

private:
    static inline AdsManager* _adsManager = nullptr;
};

}  // namespace Korvo
