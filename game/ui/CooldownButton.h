// korvo::CooldownButton: a cooldown bar over a standard button. Once set up, it shrinks the
// bar from full to empty as game time runs to the available time, keeps the button disabled
// meanwhile, and enables it (running onCooldownComplete once) when the time has come.
// Game time is scaled: a cooldown stands still while the game is frozen.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiTypes.h"

namespace korvo {

class CooldownButton : public eng::Component {
public:
    CooldownButton() = default;
    CooldownButton(eng::UiImage* progressBar, eng::UiImage* buttonIcon, eng::UiImage* buttonBG,
                   eng::Button* button)
        : _progressBar(progressBar), _buttonIcon(buttonIcon), _buttonBG(buttonBG), _button(button) {}

    eng::CallbackList onCooldownComplete;

    void Setup(float nextAvailableTime, float totalCooldown);
    using eng::Component::SetEnabled;
    void SetEnabled(bool val, bool affectProgress);
    void MakeUnavailable() { ShowImages(false); }
    void MakeAvailable() { ShowImages(true); }
    bool IsSetup() const { return _isSetup; }

    void OnUpdate() override;

private:
    void ShowImages(bool on);

    eng::Ref<eng::UiImage> _progressBar, _buttonIcon, _buttonBG;
    eng::Ref<eng::Button> _button;
    float _nextAvailableTime = 0;
    float _totalCooldown = 0;
    bool _isSetup = false;
};

// The engine's approximate float equality: relative 1e-6, or within eight of the smallest
// positive float around zero.
bool Approximately(float a, float b);

}  // namespace korvo
