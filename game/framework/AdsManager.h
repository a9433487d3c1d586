// Korvo::AdsManager: the ads service behind KorvoAds. No ad network exists on the platforms
// this game runs on, so every operation only notes in the log that nothing was shown; the
// show operations do not run their callback (KorvoAds does that itself).
#pragma once

#include "game/framework/Callback.h"

namespace Korvo {

class AdsManager {
public:
    void Initialise();
    void DoOnApplicationPause(bool /*pauseStatus*/) {}
    void ShowInterstitial(const Callback& finishCallback);
    void ShowRewardedVideo(const Callback& finishCallback);
};

}  // namespace Korvo
