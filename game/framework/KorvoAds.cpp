/*
 * Holds a borrowed manager pointer and completes ad requests by calling back synchronously.
 */
#include "game/framework/KorvoAds.h"

namespace Korvo {

void KorvoAds::InitialiseAds(AdsManager* adsManager) {
    if (adsManager) _adsManager = adsManager;
}

void KorvoAds::Detach(const AdsManager* adsManager) {
    if (adsManager && _adsManager == adsManager) _adsManager = nullptr;
}

void KorvoAds::ShowInterstitial(const Callback& finishCallback) {
    // Calling an empty std::function would throw std::bad_function_call, hence the test.
    if (finishCallback) finishCallback();
}

void KorvoAds::ShowRewardedVideo(const Callback& finishCallback) {
    if (finishCallback) finishCallback();
}

}  // namespace Korvo
