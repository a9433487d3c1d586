// The cooldown button and the approximate float test it counts down with.
#include "game/ui/CooldownButton.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/MathUtil.h"

namespace korvo {

// Turns game time into a bar width and a button state. Setup stores the end time and the length,
// and until it is called OnUpdate returns at once. From then on each update works out the elapsed
// share, scales the bar by what is left and hands the result to SetEnabled.
bool Approximately(float a, float b) {
    const float tiny = std::numeric_limits<float>::denorm_min() * 8;
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), tiny);
}

void CooldownButton::Setup(float nextAvailableTime, float totalCooldown) {
    _nextAvailableTime = nextAvailableTime;
    _totalCooldown = totalCooldown;
    _isSetup = true;
}

void CooldownButton::OnUpdate() {
    if (!_isSetup) return;
    // With 6 seconds left of 10, f is 1 - 6 / 10 = 0.4, so the bar is drawn at 0.6 of its width
    // and the button stays disabled.
    const float remaining = _nextAvailableTime - float(eng::Time::Now());
    float f = 0;
    // A cooldown of no length is over at once rather than a division by zero.
    if (!Approximately(remaining, 0)) f = _totalCooldown > 0 ? 1 - remaining / _totalCooldown : 1;
    if (!std::isfinite(f)) f = 1;
    f = eng::Clamp(f, 0.0f, 1.0f);
    if (eng::UiImage* bar = _progressBar.Get()) bar->GetTransform().SetLocalScale({1 - f, 1, 1});
    SetEnabled(1 - f <= 0, false);
}

void CooldownButton::SetEnabled(bool val, bool affectProgress) {
    if (eng::Button* b = _button.Get()) {
        // Runs only on the step from disabled to enabled, so updates after the end do not repeat
        // it; the button is still disabled while the callbacks run.
        if (!b->Enabled() && val) onCooldownComplete.Invoke();
        b->SetInteractable(val);
        b->SetEnabled(val);
    }
    if (affectProgress) {
        // Disabling this way also stops the countdown, and enabling resumes it with the stored
        // times. OnUpdate passes false so that its own disabling does not end it.
        _isSetup = val;
        if (eng::UiImage* bar = _progressBar.Get()) {
            eng::Vec3 s = bar->GetTransform().LocalScale();
            bar->GetTransform().SetLocalScale({1, s.y, s.z});
        }
    }
}

void CooldownButton::ShowImages(bool on) {
    for (auto* ref : {&_buttonIcon, &_buttonBG, &_progressBar})
        if (eng::UiImage* i = ref->Get()) i->SetEnabled(on);
}

}  // namespace korvo
