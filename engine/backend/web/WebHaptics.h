// Haptics in the browser through navigator.vibrate, where the browser has it (Android's
// browsers do; desktop and iPhone browsers have no vibrator and ignore the requests). The
// device's feedback kinds become short vibrations of matching strength.
#pragma once

#include "engine/audio/HapticsBackend.h"

namespace eng {

class WebHaptics final : public HapticsBackend {
public:
    // Whether the browser offers vibration at all.
    static bool Available();
    void PlayPattern(HapticPattern pattern) override;
    void Vibrate(int milliseconds) override;
};

// The vibration a feedback kind becomes: milliseconds on, off, on … (at most three steps).
struct VibrationSteps {
    int steps[3] = {0, 0, 0};
    int count = 0;
};
VibrationSteps VibrationFor(HapticPattern pattern);

}  // namespace eng
