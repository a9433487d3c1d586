// The warning before a loss: as the chain's head comes within a few units of the black hole,
// the hole pulses with a red glow, the end of the track turns red and a low beat repeats,
// each the stronger the nearer the head is. When the chain reaches the hole, its bubbles are
// drawn into it, one after the other, before the lose panel comes up.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/render/MeshRenderer.h"

class CustomLevel;

namespace scenes {

class HoleWarning final : public eng::Component {
public:
    // Distance along the track from the head to the hole at which the warning begins.
    static constexpr float kWarnDistance = 4.0f;
    static constexpr float kBeatSeconds = 0.9f;
    // Each bubble falls in this long, the next this much later.
    static constexpr float kFallSeconds = 0.4f;
    static constexpr float kFallStagger = 0.04f;

    eng::Ref<CustomLevel> level;

    // 0 (far) … 1 (the head at the hole), while the play runs.
    float Danger() const { return _danger; }
    eng::MeshRenderer* Glow() const { return _glow.Get(); }
    eng::MeshRenderer* Tint() const { return _tint.Get(); }

    void OnStarted() override;
    void OnUpdate() override;

private:
    bool Build();
    void FallIn();

    float _danger = 0;
    bool _lost = false;
    float _untilBeat = 0;
    double _phase = 0;
    eng::Ref<eng::SceneObject> _hole;
    eng::Ref<eng::MeshRenderer> _glow, _tint;
};

}  // namespace scenes
