// The aiming hint of the teaching levels: it shows the HUD's animated hand and keeps an aiming
// line pointed from the cannon's muzzle at it, with at most two bounces, until the player
// drags a finger more than 100 pixels sideways or the cannon fires its first shot; then the
// line and the hand go for good.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Task.h"
#include "engine/math/Vec2.h"

class CustomLevel;
class LineOfSight;

class AimTutorial : public eng::Component {
public:
    // A sideways drag longer than this, in screen pixels, ends the hint.
    static constexpr float DRAG_TO_END = 100.0f;
    static constexpr int TUTORIAL_BOUNCES = 2;

    // Scene content. The line may be empty.
    eng::Ref<LineOfSight> _ballLineOfSight;
    eng::Ref<CustomLevel> _level;
    eng::Ref<eng::SceneObject> _cannonTip;

    bool FingerMoved() const { return _fingerMoved; }
    // The line has been cleared and the hand hidden.
    bool Ended() const { return _ended; }
    eng::SceneObject* Hand() const { return _handTransform.Get(); }

    void OnStarted() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;

private:
    eng::Task AimAtTutorialHand();
    bool ShotFired() const;

    eng::Ref<eng::SceneObject> _handTransform;
    bool _fingerDown = false;  // never cleared
    eng::Vec2 _fingerDownPos;
    bool _fingerMoved = false;
    bool _ended = false;
    uint64_t _downListener = 0;
    uint64_t _updateListener = 0;
};
