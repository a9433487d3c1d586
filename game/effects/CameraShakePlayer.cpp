// The shake pattern and its application to the target.
#include "game/effects/CameraShakePlayer.h"

#include <cmath>
#include <utility>

#include "engine/core/Time.h"
#include "engine/math/MathUtil.h"
#include "engine/math/Quat.h"

namespace {

// A phase in 0..2π from the seed and a channel, by an integer hash (same on every platform).
float Phase(uint32_t seed, uint32_t channel) {
    uint32_t h = seed * 0x9E3779B9u + channel * 0x85EBCA6Bu;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return float(h & 0xFFFFFFu) / float(0x1000000u) * 2.0f * eng::kPi;
}

// Three sines of unrelated frequencies: irregular to the eye, within -1..1.
float Wobble(float t, float frequency, uint32_t seed, uint32_t axis) {
    constexpr float kMultiples[3] = {1.0f, 1.93f, 3.17f};
    constexpr float kWeights[3] = {0.6f, 0.3f, 0.1f};
    float sum = 0;
    for (uint32_t k = 0; k < 3; ++k)
        sum += kWeights[k] *
               std::sin(2.0f * eng::kPi * frequency * kMultiples[k] * t + Phase(seed, axis * 3 + k));
    return sum;
}

}  // namespace

eng::Vec3 CameraShakePlayer::OffsetAt(float t) const {
    if (!(t >= 0) || t >= duration || duration <= 0) return {};
    float fade = 1.0f - t / duration;
    float envelope = amplitude * fade * fade;
    return {envelope * Wobble(t, frequency, seed, 0), envelope * Wobble(t, frequency, seed, 1), 0};
}

float CameraShakePlayer::RollAt(float t) const {
    if (!(t >= 0) || t >= duration || duration <= 0 || rollDegrees == 0) return 0;
    float fade = 1.0f - t / duration;
    return rollDegrees * fade * fade * Wobble(t, frequency * 0.5f, seed, 2);
}

void CameraShakePlayer::Play(std::function<void()> onComplete) {
    _onComplete = std::move(onComplete);
    if (eng::SceneObject* t = target.Get()) {
        // Where the target stands without this player's offset.
        _rest = t->GetTransform().LocalPosition() - _applied;
        _restRotation = t->GetTransform().LocalRotation() * eng::Quat::AxisAngle({0, 0, 1}, -_appliedRoll);
    }
    _playing = true;
    _elapsed = 0;
    Apply(OffsetAt(0), RollAt(0));
}

void CameraShakePlayer::StopShake() {
    if (_playing) Finish();
}

void CameraShakePlayer::OnUpdate() {
    if (!_playing) return;
    _elapsed += useUnscaledTime ? eng::Time::UnscaledDelta() : eng::Time::Delta();
    if (_elapsed >= duration) {
        Finish();
        return;
    }
    Apply(OffsetAt(_elapsed), RollAt(_elapsed));
}

void CameraShakePlayer::OnDisabled() {
    StopShake();
}

void CameraShakePlayer::Apply(const eng::Vec3& offset, float roll) {
    if (eng::SceneObject* t = target.Get()) {
        eng::Transform& tr = t->GetTransform();
        tr.SetLocalPosition(tr.LocalPosition() - _applied + offset);
        if (roll != 0 || _appliedRoll != 0)
            tr.SetLocalRotation(tr.LocalRotation() * eng::Quat::AxisAngle({0, 0, 1}, roll - _appliedRoll));
    }
    _applied = offset;
    _appliedRoll = roll;
}

void CameraShakePlayer::Finish() {
    Apply({}, 0);
    // Alone on the target, put it back exactly: adding and taking back offsets leaves float
    // dust. With another shake still adding its own, keep the sum instead.
    if (eng::SceneObject* t = target.Get()) {
        eng::Transform& tr = t->GetTransform();
        if (eng::Vec3::Distance(tr.LocalPosition(), _rest) < 1e-4f &&
            std::fabs(eng::Quat::Dot(tr.LocalRotation(), _restRotation)) > 0.99999f) {
            tr.SetLocalPosition(_rest);
            tr.SetLocalRotation(_restRotation);
        }
    }
    _playing = false;
    // Moved out first: the callback may start this player again.
    auto done = std::move(_onComplete);
    _onComplete = nullptr;
    if (done) done();
}
