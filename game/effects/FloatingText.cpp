// Rise, pop and fade of a praise text.
#include "game/effects/FloatingText.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/math/MathUtil.h"
#include "engine/render/TextLabel.h"

// Plays a short text animation as a function of age: the authored position, scale and label alphas
// are captured once at start, and every later frame recomputes the pose from them, so nothing
// accumulates between frames. The capture has to come before the first Pose, which overwrites
// those same values.
void FloatingText::OnStarted() {
    _startPosition = GetTransform().LocalPosition();
    _baseScale = GetTransform().LocalScale();
    if (auto* label = Owner().GetComponent<eng::TextLabel>()) _baseAlpha = label->Color().a;
    _childAlphas.clear();
    for (eng::Transform* child : GetTransform().Children())
        if (auto* l = child->Owner().GetComponent<eng::TextLabel>()) _childAlphas.push_back(l->Color().a);
    Pose();
}

void FloatingText::OnUpdate() {
    if (_done) return;
    _age += eng::Time::Delta();
    if (_age >= lifetime) {
        _done = true;
        eng::Destroy(Owner());
        return;
    }
    Pose();
}

void FloatingText::Pose() {
    float life = lifetime > 0 ? eng::Clamp01(_age / lifetime) : 1.0f;
    // Cubic ease-out: at half the life the text has already risen 1 - 0.125 = 0.875 of
    // riseDistance.
    float rise = 1.0f - (1.0f - life) * (1.0f - life) * (1.0f - life);
    GetTransform().SetLocalPosition(_startPosition + eng::Vec3{0, riseDistance * rise, 0});

    float s = 1.0f;
    if (popDuration > 0) {
        if (_age < popDuration)
            s = eng::Lerp(0.5f, popScale, _age / popDuration);
        else
            s = eng::Lerp(popScale, 1.0f, (_age - popDuration) / popDuration);
    }
    GetTransform().SetLocalScale(_baseScale * s);

    // With fadeStart 0.55, a life of 0.775 gives a fade of 0.5; a fadeStart of 1 or more means no
    // fade and avoids dividing by zero.
    const float fade = fadeStart < 1 ? eng::Clamp01((life - fadeStart) / (1 - fadeStart)) : 0.0f;
    if (auto* label = Owner().GetComponent<eng::TextLabel>()) {
        eng::Rgba c = label->Color();
        c.a = _baseAlpha * (1 - fade);
        label->SetColor(c);
    }
    // k counts only children with a label, matching the order in which OnStarted stored their
    // alphas.
    size_t k = 0;
    for (eng::Transform* child : GetTransform().Children())
        if (auto* l = child->Owner().GetComponent<eng::TextLabel>(); l && k < _childAlphas.size()) {
            eng::Rgba c = l->Color();
            c.a = _childAlphas[k++] * (1 - fade);
            l->SetColor(c);
        }
}
