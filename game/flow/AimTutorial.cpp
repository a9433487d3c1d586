// The aiming hint: the hand, the line pointed at it, and the drag that ends both.
#include "game/flow/AimTutorial.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/TouchInput.h"
#include "game/flow/UserInterfaceManager.h"
#include "game/gameplay/Bubble.h"
#include "game/gameplay/Cannon.h"
#include "game/gameplay/CustomLevel.h"
#include "game/gameplay/LineOfSight.h"

void AimTutorial::OnStarted() {
    if (UserInterfaceManager* ui = UserInterfaceManager::Instance()) _handTransform = ui->PlayTutorial();
    if (!_level) eng::Log::Warning("AimTutorial: no level is set; the hint waits for nothing");
    if (LineOfSight* line = _ballLineOfSight.Get()) {
        eng::Vec3 origin = _cannonTip ? _cannonTip->GetTransform().Position() : GetTransform().Position();
        float diameter = 0;
        if (CustomLevel* level = _level.Get())
            if (Cannon* cannon = level->_cannon.Get()) diameter = cannon->BallDiameter();
        line->Init(origin, Bubble::TAG, TUTORIAL_BOUNCES, diameter);
    }
    StartTask(AimAtTutorialHand());
}

void AimTutorial::OnEnabled() {
    auto& touch = GetWorld().System<eng::TouchInput>();
    _downListener = touch.Subscribe(
        eng::FingerEvent::Down,
        [this](const eng::Finger& f) {
            CustomLevel* level = _level.Get();
            if (!level || !level->HasStarted()) return;
            _fingerDown = true;
            _fingerDownPos = f.screenPosition;
        },
        this);
    _updateListener = touch.Subscribe(
        eng::FingerEvent::Update,
        [this](const eng::Finger& f) {
            // Only sideways movement shows that the player has found out how to aim.
            if (_fingerDown && std::fabs(f.screenPosition.x - _fingerDownPos.x) > DRAG_TO_END)
                _fingerMoved = true;
        },
        this);
}

void AimTutorial::OnDisabled() {
    auto& touch = GetWorld().System<eng::TouchInput>();
    touch.Unsubscribe(_downListener);
    touch.Unsubscribe(_updateListener);
}

// The hand belongs to the HUD, which outlives the level: a level left before the hint ended
// must not leave it on the next one.
void AimTutorial::OnDestroyed() {
    if (_ended) return;
    if (UserInterfaceManager* ui = UserInterfaceManager::Instance()) ui->HideTutorial();
}

bool AimTutorial::ShotFired() const {
    const CustomLevel* level = _level.Get();
    const Cannon* cannon = level ? level->_cannon.Get() : nullptr;
    return cannon && cannon->ShotsFired() > 0;
}

eng::Task AimTutorial::AimAtTutorialHand() {
    while (!_level || !_level->HasStarted()) co_await eng::NextFrame{};
    for (;;) {
        // A player who taps to shoot has found the cannon too: the first shot ends the hint.
        if (_fingerMoved || ShotFired()) {
            if (LineOfSight* line = _ballLineOfSight.Get()) {
                line->Reset();
                line->Owner().SetActive(false);
            }
            if (UserInterfaceManager* ui = UserInterfaceManager::Instance()) ui->HideTutorial();
            _ended = true;
            co_return;
        }
        // The hand is an interface element: its position is in screen pixels.
        if (LineOfSight* line = _ballLineOfSight.Get())
            if (eng::SceneObject* hand = _handTransform.Get())
                line->UpdateScreenSpaceLineOfSightEnd(hand->GetTransform().Position());
        co_await eng::NextFrame{};
    }
}
