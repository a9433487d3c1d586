// HapticsSystem and the recording haptics backend.
#include "engine/audio/HapticsSystem.h"

#include <algorithm>

namespace eng {

// The switch has no default case; a value outside the enumerators, such as one cast from an
// integer, falls through to the "?" at the end.
const char* HapticPatternName(HapticPattern pattern) {
    switch (pattern) {
        case HapticPattern::Selection:
            return "Selection";
        case HapticPattern::NotifySuccess:
            return "NotifySuccess";
        case HapticPattern::NotifyWarning:
            return "NotifyWarning";
        case HapticPattern::NotifyFailure:
            return "NotifyFailure";
        case HapticPattern::ImpactLight:
            return "ImpactLight";
        case HapticPattern::ImpactMedium:
            return "ImpactMedium";
        case HapticPattern::ImpactHeavy:
            return "ImpactHeavy";
        case HapticPattern::ImpactRigid:
            return "ImpactRigid";
        case HapticPattern::ImpactSoft:
            return "ImpactSoft";
    }
    return "?";
}

void RecordingHaptics::PlayPattern(HapticPattern pattern) {
    // The values follow the field order of HapticRecord. Without a frame counter the request is
    // stamped with frame 0.
    _requests.push_back({false, pattern, 0, _frame ? *_frame : 0});
}

void RecordingHaptics::Vibrate(int milliseconds) {
    // Selection only fills the pattern field here; isVibration tells readers to ignore it.
    _requests.push_back({true, HapticPattern::Selection, milliseconds, _frame ? *_frame : 0});
}

int RecordingHaptics::CountPatterns(HapticPattern pattern) const {
    // The isVibration test matters: without it, a Vibrate(50) would also count as a Selection
    // pattern.
    return int(std::count_if(_requests.begin(), _requests.end(),
                             [&](const HapticRecord& r) { return !r.isVibration && r.pattern == pattern; }));
}

int RecordingHaptics::CountVibrations() const {
    return int(std::count_if(_requests.begin(), _requests.end(),
                             [](const HapticRecord& r) { return r.isVibration; }));
}

HapticsSystem::HapticsSystem(World& world) : _world(world) {
    InstallBackend(nullptr);
}

void HapticsSystem::InstallBackend(std::unique_ptr<HapticsBackend> backend) {
    if (backend) {
        // Cleared because the assignment below destroys the recorder it may point to.
        _recorder = nullptr;
        _backend = std::move(backend);
        return;
    }
    // The recorder gets the address of the frame count, not its value, so each request reads the
    // frame current at that moment.
    auto recorder = std::make_unique<RecordingHaptics>(&_world.Clock().frameCount);
    _recorder = recorder.get();
    _backend = std::move(recorder);
}

}  // namespace eng
