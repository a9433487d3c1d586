// The fade of an interface element's opacity.
#include "game/scenes/UiFade.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/tween/Ease.h"

namespace scenes {

void UiFade::Play() {
    _age = 0;
    // With `seconds` at zero or below, the element jumps straight to `to`, and OnUpdate returns
    // before it would divide by zero.
    _playing = seconds > 0;
    Apply(_playing ? 0.0f : 1.0f);
}

void UiFade::OnEnabled() {
    if (playWhenShown) Play();
}

void UiFade::OnUpdate() {
    if (!_playing) return;
    _age += eng::Time::UnscaledDelta();
    // The cap makes a late frame land exactly on `to`: 0.25 s of 0.2 gives 1, not 1.25.
    const float t = std::min(1.0f, _age / seconds);
    Apply(t);
    if (t >= 1) _playing = false;
}

void UiFade::Apply(float t) {
    if (eng::UiRect* r = rect.Get()) r->SetAlpha(from + (to - from) * eng::Evaluate(eng::Ease::OutQuad, t));
}

}  // namespace scenes
