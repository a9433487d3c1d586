// navigator.vibrate behind the haptics contract.
#include "engine/backend/web/WebHaptics.h"

#include <emscripten/emscripten.h>

#include <algorithm>

// Browsers refuse (and complain on the console) before the page has had a tap.
EM_JS(int, bt_can_vibrate, (), {
    if (typeof navigator.vibrate != 'function') return 0;
    return !navigator.userActivation || navigator.userActivation.hasBeenActive;
});

// Does not ask for a gesture, so Available() can be true while bt_can_vibrate still holds requests
// back.
EM_JS(int, bt_has_vibrator, (), { return typeof navigator.vibrate == 'function'; });

// The three steps come as plain integers, so no array has to be read from wasm memory; count says
// how many of them matter.
EM_JS(void, bt_vibrate, (int a, int b, int c, int count), {
    try {
        // A count of 1 sends a plain number, while {15, 60, 15} with count 3 sends the whole list.
        // An exception ends here and never reaches C++.
        navigator.vibrate(count == 1 ? a : [ a, b, c ].slice(0, count));
    } catch (e) {
    }
});

namespace eng {

bool WebHaptics::Available() {
    return bt_has_vibrator() != 0;
}

VibrationSteps VibrationFor(HapticPattern pattern) {
    switch (pattern) {
        case HapticPattern::Selection:
            return {{5}, 1};
        case HapticPattern::ImpactLight:
        case HapticPattern::ImpactSoft:
            return {{10}, 1};
        case HapticPattern::ImpactMedium:
            return {{20}, 1};
        case HapticPattern::ImpactHeavy:
        case HapticPattern::ImpactRigid:
            return {{35}, 1};
        case HapticPattern::NotifySuccess:
            return {{15, 60, 15}, 3};
        case HapticPattern::NotifyWarning:
            return {{25, 80, 25}, 3};
        case HapticPattern::NotifyFailure:
            return {{40, 60, 40}, 3};
    }
    // A value outside the listed kinds gives count 0, which PlayPattern treats as nothing to play.
    return {};
}

void WebHaptics::PlayPattern(HapticPattern pattern) {
    const VibrationSteps v = VibrationFor(pattern);
    if (v.count == 0 || !bt_can_vibrate()) return;
    bt_vibrate(v.steps[0], v.steps[1], v.steps[2], v.count);
}

void WebHaptics::Vibrate(int milliseconds) {
    // Limits a request to five seconds: 9000 becomes 5000, and -20 becomes 0, which returns
    // without calling the browser.
    const int ms = std::clamp(milliseconds, 0, 5000);
    if (ms == 0 || !bt_can_vibrate()) return;
    bt_vibrate(ms, 0, 0, 1);
}

}  // namespace eng
