// A camera-shake player: one authored shake (length, amplitude, frequency, roll) that moves a
// target object's local position around where it stands, fading out over its length, and
// reports when it is over. Shakes are offsets: each frame the player takes back the offset it
// applied last frame and applies the new one, so players that overlap on one target add up
// and leave it exactly where it was.
//
// The pattern is a sum of sines with phases fixed by `seed`: the same shake every time, and
// it draws nothing from the game's random numbers. It runs on unscaled time by default, so
// a shake that is playing when the game freezes still ends.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Quat.h"
#include "engine/math/Vec3.h"

class CameraShakePlayer : public eng::Component {
public:
    eng::Ref<eng::SceneObject> target;  // what it moves (the feedback camera's object)
    float duration = 0.2f;              // seconds
    float amplitude = 0.1f;             // world units, at the start
    float frequency = 22.0f;            // main oscillations per second
    float rollDegrees = 0.0f;           // rotation about the view axis, at the start
    bool useUnscaledTime = true;
    uint32_t seed = 1;

    // (Re)starts the shake; `onComplete` runs once when it ends (replacing that of a play
    // that is cut short by this one).
    void Play(std::function<void()> onComplete = {});
    // Ends at once: takes its offset back and reports completion.
    void StopShake();
    bool IsPlaying() const { return _playing; }
    float Elapsed() const { return _elapsed; }
    // The offset of the shake `t` seconds in (zero outside 0..duration).
    eng::Vec3 OffsetAt(float t) const;
    float RollAt(float t) const;

    void OnUpdate() override;
    void OnDisabled() override;

private:
    void Apply(const eng::Vec3& offset, float roll);
    void Finish();

    bool _playing = false;
    float _elapsed = 0;
    eng::Vec3 _applied;
    float _appliedRoll = 0;
    eng::Vec3 _rest;
    eng::Quat _restRotation;
    std::function<void()> _onComplete;
};
