// The tap-to-play panel: the first press closes it.
#include "game/flow/TapScreen.h"

#include "engine/core/World.h"
#include "engine/input/TouchInput.h"
#include "game/flow/UserInterfaceManager.h"

// A press stamped before the panel last closed is forgotten, so it cannot close the panel when it
// comes up again.
void TapScreen::OnEnabled() {
    _pressedFrame = UINT64_MAX;
    _downListener = GetWorld().System<eng::TouchInput>().Subscribe(
        eng::FingerEvent::Down,
        [this](const eng::Finger& f) {
            if (f.index == 0 || f.id == eng::TouchInput::kMouseFingerId)
                _pressedFrame = GetWorld().Clock().frameCount;
        },
        this);
}

void TapScreen::OnDisabled() {
    GetWorld().System<eng::TouchInput>().Unsubscribe(_downListener);
    _downListener = 0;
}

void TapScreen::OnUpdate() {
    // The listener only stamps the frame; the work is done here, in that same frame. A stamp from
    // another frame does nothing, and UINT64_MAX means no press is waiting.
    if (_pressedFrame != GetWorld().Clock().frameCount) return;
    _pressedFrame = UINT64_MAX;
    if (eng::SceneObject* hud = _headsUpDisplay.Get()) hud->SetActive(true);
    if (UserInterfaceManager* ui = UserInterfaceManager::Instance()) ui->HideTapScreen();
}
