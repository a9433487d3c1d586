// ShakeTransformS: jitters its own object around the world position it had when the
// component was created, on the chosen world axes, for a short time, then puts it back.
// Scene events call Begin and Stop; game code does not.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Task.h"
#include "engine/math/Vec3.h"

class ShakeTransformS : public eng::Component {
public:
    bool shakeX = false;
    bool shakeY = false;
    bool shakeZ = false;

    // (Re)starts the shake, stopping a running one first.
    void Begin();
    // Stops where it is, without going back to the rest position.
    void Stop();
    bool IsShaking() const { return IsTaskRunning(_task); }

    float Time() const { return _time; }
    void SetTime(float seconds);
    float Distance() const { return _distance; }
    void SetDistance(float distance) { _distance = distance; }
    float DelayBetweenShakes() const { return _delayBetweenShakes; }
    void SetDelayBetweenShakes(float seconds);
    eng::Vec3 StartPos() const { return _startPos; }
    eng::Vec3 RandomPos() const { return _randomPos; }
    float Timer() const { return _timer; }

    // Keeps the settings consistent after an edit: the delay is at most the shake's length.
    void OnValidate();

    void OnCreated() override;

private:
    eng::Task Shake();
    void Place(const eng::Vec3& p);

    float _time = 0.2f;
    float _distance = 0.1f;
    float _delayBetweenShakes = 0.0f;
    eng::Vec3 _startPos;
    float _timer = 0;
    eng::Vec3 _randomPos;
    eng::TaskHandle _task;
};
