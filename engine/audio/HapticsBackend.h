// What a haptics backend must provide: play a feedback pattern of the device's standard kinds,
// and run the vibrator for a number of milliseconds. Both calls are requests: a device without
// the hardware ignores them, and nothing throws. The recording backend (RecordingHaptics) is
// the default of every world, so tests read the requests back and a run makes no vibration.
#pragma once

#include <cstdint>
#include <vector>

namespace eng {

enum class HapticPattern {
    Selection,
    NotifySuccess,
    NotifyWarning,
    NotifyFailure,
    ImpactLight,
    ImpactMedium,
    ImpactHeavy,
    ImpactRigid,
    ImpactSoft,
};

const char* HapticPatternName(HapticPattern pattern);

class HapticsBackend {
public:
    virtual ~HapticsBackend() = default;
    virtual void PlayPattern(HapticPattern pattern) = 0;
    virtual void Vibrate(int milliseconds) = 0;
};

struct HapticRecord {
    bool isVibration = false;
    HapticPattern pattern = HapticPattern::Selection;  // when not a vibration
    int milliseconds = 0;                              // when a vibration
    uint64_t frame = 0;
};

class RecordingHaptics final : public HapticsBackend {
public:
    explicit RecordingHaptics(const uint64_t* frameCounter = nullptr) : _frame(frameCounter) {}
    void PlayPattern(HapticPattern pattern) override;
    void Vibrate(int milliseconds) override;

    const std::vector<HapticRecord>& Requests() const { return _requests; }
    int CountPatterns(HapticPattern pattern) const;
    int CountVibrations() const;
    void Clear() { _requests.clear(); }

private:
    const uint64_t* _frame;
    std::vector<HapticRecord> _requests;
};

}  // namespace eng
