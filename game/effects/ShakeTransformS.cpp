// The jitter task of ShakeTransformS.
#include "game/effects/ShakeTransformS.h"

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace {
// Draws points in the enclosing cube and rejects those outside the sphere, which keeps the spread
// even. About 52% of draws are accepted, so two tries usually suffice.
eng::Vec3 InsideUnitSphere() {
    for (;;) {
        eng::Vec3 p{eng::Random::Range(-1.0f, 1.0f), eng::Random::Range(-1.0f, 1.0f),
                    eng::Random::Range(-1.0f, 1.0f)};
        if (p.LengthSquared() <= 1.0f) return p;
    }
}
}  // namespace

void ShakeTransformS::OnCreated() {
    _startPos = GetTransform().Position();
}

void ShakeTransformS::SetTime(float seconds) {
    _time = seconds;
    OnValidate();
}

void ShakeTransformS::SetDelayBetweenShakes(float seconds) {
    _delayBetweenShakes = seconds;
    OnValidate();
}

void ShakeTransformS::OnValidate() {
    // Lowering the time can pull the delay down with it: a time of 0.2 turns a delay of 0.5 into
    // 0.2. Raising the time again does not bring the old delay back.
    if (_delayBetweenShakes > _time) _delayBetweenShakes = _time;
}

void ShakeTransformS::Begin() {
    Stop();
    _task = StartTask(Shake());
}

void ShakeTransformS::Stop() {
    if (_task) StopTask(_task);
    _task = {};
}

// Unchosen axes are written with the rest position, not the current one, so other movement on them
// is overwritten during a shake.
void ShakeTransformS::Place(const eng::Vec3& p) {
    GetTransform().SetPosition(
        {shakeX ? p.x : _startPos.x, shakeY ? p.y : _startPos.y, shakeZ ? p.z : _startPos.z});
}

eng::Task ShakeTransformS::Shake() {
    _timer = 0;
    while (_timer < _time) {
        // One frame's step per jitter whatever the wait, as the shake's length is counted.
        _timer += eng::Time::Delta();
        _randomPos = _startPos + InsideUnitSphere() * _distance;
        Place(_randomPos);
        // The wait is not added to the timer, so a delay stretches the shake in real time. At 0.02
        // seconds a frame, a time of 0.2 means about ten jitters; with a delay of 0.1 they take
        // about a second.
        if (_delayBetweenShakes > 0)
            co_await eng::WaitSeconds(_delayBetweenShakes);
        else
            co_await eng::NextFrame{};
    }
    // Reached when the loop runs out. With a time of zero no jitter happens and the object is just
    // put at its rest position.
    GetTransform().SetPosition(_startPos);
}
