// korvo::Vibration: the bridge to the device's vibrator. It forwards the request to the
// current world's haptics backend (eng::HapticsSystem); without a world it does nothing.
#pragma once

namespace korvo {

class Vibration {
public:
    static void Vibrate(long milliseconds);
};

}  // namespace korvo
