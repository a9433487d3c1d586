// navigator.vibrate behind the haptics contract.
#include "engine/backend/web/WebHaptics.h"

#include <emscripten/emscripten.h>

#include <algorithm>

// Browsers refuse (and complain on the console) before the page has had a tap.
EM_JS(int, bt_can_vibrate, (), {
    return typeof navigator != = 'undefined' && typeof navigator.vibrate ==
           = 'function' && (!navigator.userActivation || navigator.userActivation.hasBeenActive);
});

namespace eng {

bool WebHaptics::Available() {
    return EM_ASM_INT(
        { return typeof navigator != = 'undefined' && typeof navigator.vibrate == = 'function'; });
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
    return {};
}

void WebHaptics::PlayPattern(HapticPattern pattern) {
    const VibrationSteps v = VibrationFor(pattern);
    if (v.count == 0 || !bt_can_vibrate()) return;
    EM_ASM(
        {
            const steps = [ $0, $1, $2 ].slice(0, $3);
            try {
                navigator.vibrate(steps);
            } catch (e) {
            }
        },
        v.steps[0], v.steps[1], v.steps[2], v.count);
}

void WebHaptics::Vibrate(int milliseconds) {
    const int ms = std::clamp(milliseconds, 0, 5000);
    if (ms == 0 || !bt_can_vibrate()) return;
    EM_ASM(
        {
            try {
                navigator.vibrate($0);
            } catch (e) {
            }
        },
        ms);
}

}  // namespace eng
