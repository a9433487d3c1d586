// korvo::HapticsWrapper: the static on/off switch in front of the device's haptics. Gameplay
// asks for a kind of feedback at every call site; the request reaches the current world's
// haptics backend (eng::HapticsSystem) only while the switch is on. The switch starts on;
// the game manager turns it off when it is created. It is separate from the sound manager's
// vibration setting.
#pragma once

#include <cstdint>

namespace korvo {

class HapticsWrapper {
public:
    // The device's feedback kinds, in their order.
    enum class Korvo_HapticTypes : int32_t {
        Selection = 0,
        Success = 1,
        Warning = 2,
        Failure = 3,
        LightImpact = 4,
        MediumImpact = 5,
        HeavyImpact = 6,
        RigidImpact = 7,
        SoftImpact = 8,
        None = 9,
    };

    static void Enable() { _isEnabled = true; }
    static void Disable() { _isEnabled = false; }
    static bool IsEnabled() { return _isEnabled; }
    // Plays that kind while enabled (None plays nothing); otherwise does nothing.
    static void Haptic(Korvo_HapticTypes type);

private:
    static inline bool _isEnabled = true;
};

}  // namespace korvo
