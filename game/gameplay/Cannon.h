// The player's launcher. A finger on the play field aims it (the model turns, the aiming
// line follows); the release fires the loaded bubble 0.25 s later, after the recoil, when
// the chain is not busy. It draws each new value from the values in the chain and reloads
// once the shot has settled in the chain, or at once when the shot has burst at a wall or
// left through an open edge: one shot is in flight at a time.
// In a level's centred mode it stands mid-screen and aims along the drag instead.
#pragma once

#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/ObjectTemplate.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Finger.h"
#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"
#include "game/gameplay/BubbleType.h"
#include "game/gameplay/ListenerList.h"

class Bubble;
class CustomLevel;
class LineOfSight;

class Cannon : public eng::Component {
public:
    // The barrel's rest scale on all three axes.
    static constexpr float TUBE_REST_SCALE = 58.0f;
    // Touches lower than this many pixels above the cannon aim horizontally.
    static constexpr float MIN_AIM_HEIGHT_PIXELS = 25.0f;

    // Set by the scene.
    eng::ObjectTemplate dustTemplate;
    eng::Ref<eng::SceneObject> modelTransform;  // turns toward the aim and recoils
    eng::Ref<eng::SceneObject> tubeTransform;   // squashes and stretches on a shot
    eng::Ref<eng::SceneObject> bubblePivot;     // where a loaded bubble waits
    bool alwaysShootDebugType = false;
    bool allowShotsBelow = false;
    EBubbleType DEBUG_type = EBubbleType::B_2;
    eng::Ref<eng::SceneObject> canonTip;  // the muzzle: the line's origin and the dust's place
    eng::Ref<LineOfSight> _ballLineOfSight;

    void Setup(EBubbleType goal, CustomLevel* level, bool isCentered, float ballDiameter);
    // Loads a new bubble unless one is loaded.
    void LoadBubble();
    // Fires the loaded bubble along `direction` (a unit vector in the play plane).
    void Fire(eng::Vec3 direction);

    Bubble* LoadedBubble() const;
    bool IsFingerDown() const { return _isFingerDown; }
    bool IsFiring() const { return _isFiring; }
    bool IsCentered() const { return _isCentered; }
    bool IsWaitingToLoadBubble() const { return _waitingToLoadBubble; }
    float BallDiameter() const { return _ballDiameter; }
    // Bubbles that have left the cannon since set-up.
    int ShotsFired() const { return _shotsFired; }

    void OnEnabled() override;
    void OnDisabled() override;
    void OnUpdate() override;

private:
    void OnBubbleHit(Bubble* bubble, Bubble* other);
    void OnFingerDown(const eng::Finger& finger);
    void OnFingerUpdate(const eng::Finger& finger);
    void OnFingerUp(const eng::Finger& finger);
    eng::Vec3 ProcessScreenPosition(eng::Vec3 screenPos) const;
    void UpdateCannonOrientation(eng::Vec3 direction);
    void SpawnDustParticles();
    // Play runs and has not ended: the cannon listens to fingers.
    bool PlayIsRunning() const;
    bool CanFire() const;
    eng::Vec3 MuzzlePosition() const;
    void RemoveHitListener(Bubble* bubble);
    static void SetSeenByRays(Bubble& bubble, bool seen);

    bool _isFingerDown = false;
    eng::Ref<Bubble> _bubbleToShoot;
    EBubbleType _goal = EBubbleType::B_2048;
    eng::Ref<CustomLevel> _level;
    bool _isCentered = false;
    eng::Vec3 _fingerDownPosition;
    eng::Vec2 _lastFingerPosition;
    bool _waitingToLoadBubble = false;
    float _ballDiameter = 0;
    // A fired bubble is on its way out of the barrel; a second release must not fire it again.
    bool _isFiring = false;
    int _shotsFired = 0;
    // The bubbles whose onBubbleHit the cannon listens to, with the listener's id.
    std::vector<std::pair<eng::Ref<Bubble>, bt::ListenerId>> _hitListeners;
    uint64_t _fingerListeners[3] = {0, 0, 0};
};
