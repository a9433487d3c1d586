// A short fade of an interface element's opacity (its UiRect's alpha, which reaches everything
// under it), on unscaled time so that it runs while the game is frozen under a panel. Panels
// fade in each time they are shown; the veil over the screen fades out after a scene change,
// so that a new level comes up gently instead of with a cut.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/UiRect.h"

namespace scenes {

class UiFade final : public eng::Component {
public:
    static constexpr float kPanelSeconds = 0.2f;
    static constexpr float kSceneSeconds = 0.3f;

    eng::Ref<eng::UiRect> rect;
    float from = 0, to = 1;
    float seconds = kPanelSeconds;
    // Starts each time the element is shown.
    bool playWhenShown = true;

    // Starts again from `from`.
    void Play();
    bool Playing() const { return _playing; }

    void OnEnabled() override;
    void OnUpdate() override;

private:
    void Apply(float t);

    float _age = 0;
    bool _playing = false;
};

}  // namespace scenes
