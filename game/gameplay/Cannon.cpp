// The cannon: aim from the fingers, the draw of the next value, the recoil and the launch.
#include "game/gameplay/Cannon.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/input/TouchInput.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/Tweens.h"
#include "game/audio/HapticsWrapper.h"
#include "game/audio/SoundManager.h"
#include "game/gameplay/AngleUtils.h"
#include "game/gameplay/Bubble.h"
#include "game/gameplay/BubbleCreator.h"
#include "game/gameplay/CustomLevel.h"
#include "game/gameplay/GameConfigurationSO.h"
#include "game/gameplay/LineOfSight.h"
#include "game/gameplay/PlayState.h"

namespace {
using Haptic = korvo::HapticsWrapper::Korvo_HapticTypes;

// Without a main camera the point comes back unchanged, so the caller goes on with pixel
// coordinates instead of stopping.
eng::Vec3 ScreenToWorld(const eng::Vec3& screen) {
    eng::Camera* cam = eng::Camera::Main();
    return cam ? cam->ScreenToWorld(screen) : screen;
}

eng::Vec3 WorldToScreen(const eng::Vec3& world) {
    eng::Camera* cam = eng::Camera::Main();
    return cam ? cam->WorldToScreen(world) : world;
}

eng::Vec3 ScreenOf(const eng::Finger& f) {
    return {f.screenPosition.x, f.screenPosition.y, 0};
}
}  // namespace

Bubble* Cannon::LoadedBubble() const {
    return _bubbleToShoot.Get();
}

// With no tip set the cannon's own position serves, so the aiming line and the dust still get an
// origin.
eng::Vec3 Cannon::MuzzlePosition() const {
    if (eng::SceneObject* tip = canonTip.Get()) return tip->GetTransform().Position();
    return GetTransform().Position();
}

// The order matters: the cannon is placed before the line reads the muzzle, and the level and goal
// are stored before LoadBubble, which draws its value from them.
void Cannon::Setup(EBubbleType goal, CustomLevel* level, bool isCentered, float ballDiameter) {
    _ballDiameter = ballDiameter;
    _isCentered = isCentered;
    if (eng::Camera* cam = eng::Camera::Main())
        GetTransform().SetPosition(cam->ViewportToWorld({0.5f, isCentered ? 0.5f : 0.1f, 10.0f}));
    else
        eng::Log::Warning("Cannon set up without a main camera: it stays where the scene put it");
    _level = level;
    _goal = goal;
    if (LineOfSight* line = _ballLineOfSight.Get())
        line->Init(MuzzlePosition(), Bubble::TAG, bt::Tuning().maxBounces, _ballDiameter);
    LoadBubble();
}

void Cannon::LoadBubble() {
    // The barrel holds one bubble. This makes extra calls harmless, such as the one OnUpdate makes
    // after OnBubbleHit has already loaded.
    if (_bubbleToShoot) return;
    EBubbleType value = DEBUG_type;
    if (!alwaysShootDebugType) {
        std::vector<EBubbleType> values;
        if (CustomLevel* level = _level.Get()) values = level->GetQueueBubbles();
        // The draw runs between the lowest and highest value in the chain, with lo capped one step
        // under the goal. Goal B_2048 with B_2 and B_8 in the chain gives lo = min(10, 1, 3) = 1
        // and hi = 3; an empty chain leaves lo at 10 and hi at 0.
        int lo = ToNumber(_goal) - 1;
        int hi = 0;
        for (EBubbleType v : values) {
            hi = std::max(hi, ToNumber(v));
            lo = std::min(lo, ToNumber(v));
        }
        // Below B_1 there is nothing to load (a goal of B_1); an empty range gives lo.
        lo = std::clamp(lo, 0, kBubbleTypeCount - 1);
        value = FromNumber(std::clamp(eng::Random::Range(lo, hi), 0, kBubbleTypeCount - 1));
    }
    BubbleCreator* creator = BubbleCreator::Instance();
    CustomLevel* level = _level.Get();
    if (!creator || !level) {
        eng::Log::Error("Cannon cannot load: it needs a BubbleCreator and its level");
        return;
    }
    Bubble* bubble = creator->CreateBubble(value, &level->Owner().GetTransform(), false);
    if (!bubble) return;
    _bubbleToShoot = bubble;
    // The listener holds references, not raw pointers: a shot may outlive the cannon, and its
    // notice then finds no cannon and does nothing.
    eng::Ref<Cannon> self(this);
    eng::Ref<Bubble> shot(bubble);
    bt::ListenerId id = bubble->onBubbleHit.AddListener([self, shot](Bubble* b, Bubble* other) {
        Cannon* c = self.Get();
        if (!c) return;
        c->OnBubbleHit(b, other);
        // A flight ends once: a later notice of the same shot (the top edge, then the top of
        // the view) must not load again while the next shot is on its way.
        if (!b && !other)
            if (Bubble* s = shot.Get()) c->RemoveHitListener(s);
    });
    // The id is kept beside the bubble because RemoveHitListener needs both to take the listener
    // off again.
    _hitListeners.emplace_back(eng::Ref<Bubble>(bubble), id);
    if (eng::SceneObject* pivot = bubblePivot.Get())
        bubble->GetTransform().SetPosition(pivot->GetTransform().Position());
    if (LineOfSight* line = _ballLineOfSight.Get()) line->SetColor(bubble->GetColor());
}

// Also sweeps out the entries of bubbles that have been destroyed meanwhile. `bubble` must not be
// null, since a destroyed entry reads as null too and would be taken for the match.
void Cannon::RemoveHitListener(Bubble* bubble) {
    for (auto it = _hitListeners.begin(); it != _hitListeners.end();) {
        Bubble* b = it->first.Get();
        if (b == bubble) {
            b->onBubbleHit.RemoveListener(it->second);
            it = _hitListeners.erase(it);
        } else if (!b) {
            it = _hitListeners.erase(it);  // that bubble is gone, and its list with it
        } else {
            ++it;
        }
    }
}

// Two nulls mean the shot ended without joining the chain, so the next bubble loads at once. In
// every case the flag is raised as well: after a settled shot it makes OnUpdate load later, and
// after an immediate load that later call finds the barrel full and returns.
void Cannon::OnBubbleHit(Bubble* bubble, Bubble* other) {
    if (!bubble && !other) LoadBubble();
    _waitingToLoadBubble = true;
    if (bubble) {
        // A chain bubble from now on: the aiming line stops at it again.
        SetSeenByRays(*bubble, true);
        RemoveHitListener(bubble);
    }
}

// The shot in flight is no target: the line aimed while it flies looks through it.
void Cannon::SetSeenByRays(Bubble& bubble, bool seen) {
    // The colliders of child objects are switched along with the bubble's own, or one of them
    // could still stop the line.
    for (eng::Collider* c : bubble.Owner().GetComponentsInChildren<eng::Collider>(true))
        c->SetLayer(seen ? 0 : eng::kUnseenByRaysLayer);
}

bool Cannon::PlayIsRunning() const {
    const bt::PlayState* play = bt::PlayState::Current();
    return play && play->HasStarted() && !play->IsGameFinished();
}

// Stricter use than PlayIsRunning: that one lets the player aim, this one decides whether a
// release becomes a shot and when a waiting load may happen.
bool Cannon::CanFire() const {
    const bt::PlayState* play = bt::PlayState::Current();
    return play && play->CanFire();
}

// The callbacks capture the cannon as a raw pointer, so the ids are stored for OnDisabled to
// unsubscribe them. A new finger event needs its own slot in the array.
void Cannon::OnEnabled() {
    auto& touch = GetWorld().System<eng::TouchInput>();
    _fingerListeners[0] = touch.Subscribe(
        eng::FingerEvent::Down, [this](const eng::Finger& f) { OnFingerDown(f); }, this);
    _fingerListeners[1] = touch.Subscribe(
        eng::FingerEvent::Update, [this](const eng::Finger& f) { OnFingerUpdate(f); }, this);
    _fingerListeners[2] = touch.Subscribe(
        eng::FingerEvent::Up, [this](const eng::Finger& f) { OnFingerUp(f); }, this);
}

void Cannon::OnDisabled() {
    if (auto* touch = GetWorld().FindSystem<eng::TouchInput>())
        for (uint64_t& id : _fingerListeners) {
            touch->Unsubscribe(id);
            id = 0;
        }
}

void Cannon::OnUpdate() {
    // An aim held while the level ends can no longer be released into a shot: drop it, so
    // its line does not stay on screen under the end panel.
    if (_isFingerDown && !PlayIsRunning()) {
        _isFingerDown = false;
        if (LineOfSight* line = _ballLineOfSight.Get()) {
            // The same Reset and Init as at the end of OnFingerUp, so a dropped aim leaves the
            // line as a release does.
            line->Reset();
            line->Init(MuzzlePosition(), Bubble::TAG, bt::Tuning().maxBounces, _ballDiameter);
        }
    }
    // A settled shot does not reload straight away: the draw waits until firing is allowed again,
    // and so reads the chain's values at that moment.
    if (_waitingToLoadBubble && CanFire()) {
        _waitingToLoadBubble = false;
        LoadBubble();
    }
}

// Works in screen pixels. With the cannon at y = 100, a touch at 124 is moved to 100 and one at
// 125 stays. The x is kept, so the finger still chooses the left or right side.
eng::Vec3 Cannon::ProcessScreenPosition(eng::Vec3 p) const {
    if (!allowShotsBelow) {
        const float cy = WorldToScreen(GetTransform().Position()).y;
        if (p.y < cy + MIN_AIM_HEIGHT_PIXELS) p.y = cy;
    }
    return p;
}

// `w` is a world point, not a direction. This turns only the model; the path of the shot comes
// from the direction OnFingerUp computes.
void Cannon::UpdateCannonOrientation(eng::Vec3 w) {
    eng::SceneObject* model = modelTransform.Get();
    // In centred mode the drag is measured from where the finger went down, so the angle depends
    // on the drag and not on where on screen it is made.
    const eng::Vec3 pivot = _isCentered
                                ? _fingerDownPosition
                                : (model ? model->GetTransform().Position() : GetTransform().Position());
    const float a =
        AngleUtils::Angle360(eng::Vec3::Up(), {w.x - pivot.x, w.y - pivot.y, 0}, eng::Vec3::Right());
    if (model) model->GetTransform().SetRotation(eng::Quat::AxisAngle({0, 0, 1}, -a));
}

void Cannon::OnFingerDown(const eng::Finger& finger) {
    // A touch that begins on the GUI never raises _isFingerDown, so by itself it neither aims nor
    // fires when it moves or lifts.
    if (finger.isOverGui) return;
    if (!PlayIsRunning()) return;
    korvo::HapticsWrapper::Haptic(Haptic::Selection);
    _isFingerDown = true;
    _fingerDownPosition = ScreenToWorld(ScreenOf(finger));
    if (LineOfSight* line = _ballLineOfSight.Get()) line->UpdateScreenSpaceLineOfSightEnd(ScreenOf(finger));
}

void Cannon::OnFingerUpdate(const eng::Finger& finger) {
    if (!PlayIsRunning() || !_isFingerDown) return;
    // The pulse needs more than 3 pixels between two updates: a step of (2, 2) is about 2.8 and
    // stays silent, (3, 4) is 5 and is felt.
    if ((finger.screenPosition - _lastFingerPosition).Length() > 3.0f)
        korvo::HapticsWrapper::Haptic(Haptic::LightImpact);
    const eng::Vec3 p = ProcessScreenPosition(ScreenOf(finger));
    const eng::Vec3 w = ScreenToWorld(p);
    UpdateCannonOrientation(w);
    if (LineOfSight* line = _ballLineOfSight.Get()) {
        const eng::Vec3 muzzle = MuzzlePosition();
        // The line wants its end in screen space. In centred mode the drag is moved to start at
        // the muzzle and then converted: finger down at (1, 1), now at (2, 3), muzzle at (0, 0)
        // gives the world end (1, 2).
        const eng::Vec3 end = _isCentered ? WorldToScreen(muzzle + w - _fingerDownPosition) : p;
        line->UpdateLineOfSightStartAndEnd(muzzle, end);
    }
    _lastFingerPosition = finger.screenPosition;
}

void Cannon::OnFingerUp(const eng::Finger& finger) {
    if (!PlayIsRunning() || !_isFingerDown) return;
    korvo::HapticsWrapper::Haptic(Haptic::MediumImpact);
    const eng::Vec3 p = ProcessScreenPosition(ScreenOf(finger));
    const eng::Vec3 w = ScreenToWorld(p);
    // Turned before Fire, because the recoil runs along the model's up axis as it stands then.
    UpdateCannonOrientation(w);
    const eng::Vec3 pivot = _isCentered ? _fingerDownPosition : GetTransform().Position();
    const eng::Vec3 direction = eng::Vec3{w.x - pivot.x, w.y - pivot.y, 0}.Normalized();
    // When firing is barred the aim still ends below and the bubble stays loaded for the next
    // release.
    if (CanFire()) Fire(direction);
    _isFingerDown = false;
    if (LineOfSight* line = _ballLineOfSight.Get()) {
        line->Reset();
        line->Init(MuzzlePosition(), Bubble::TAG, bt::Tuning().maxBounces, _ballDiameter);
    }
}

void Cannon::Fire(eng::Vec3 direction) {
    Bubble* loaded = _bubbleToShoot.Get();
    // A unit vector has length 1, so the limit only turns away a direction too short to be a real
    // aim.
    if (!loaded || direction.Length() <= 0.25f) return;
    // The bubble of a release that is still leaving the barrel is fired once only.
    if (_isFiring) return;
    _isFiring = true;

    if (eng::SceneObject* model = modelTransform.Get()) {
        eng::Transform& m = model->GetTransform();
        // Back to rest before `p` is read. Otherwise a shot fired during an earlier recoil would
        // take the displaced place as its rest, and the model would creep.
        m.SetLocalPosition(eng::Vec3::Zero());
        const eng::Vec3 p = m.Position();
        const eng::Vec3 u = m.Up().Normalized();
        eng::Sequence recoil = eng::Tweens::NewSequence(*model);
        if (eng::SceneObject* tube = tubeTransform.Get()) {
            eng::Transform& t = tube->GetTransform();
            t.SetLocalScale({TUBE_REST_SCALE, TUBE_REST_SCALE, TUBE_REST_SCALE});
            // The tube's Y scale goes from 58 to 44 by 0.25 s, to 64 by 0.375 s and back to 58 by
            // 0.45 s. The model's moves are inserted at fixed times beside these steps: 0.2 units
            // back by 0.25 s, home by 0.375 s.
            recoil.Append(eng::Tweens::ScaleYTo(t, 44.0f, 0.25f));
            recoil.Insert(0, eng::Tweens::MoveTo(m, p - u * 0.2f, 0.25f).SetEase(eng::Ease::OutQuint));
            recoil.Append(eng::Tweens::ScaleYTo(t, 64.0f, 0.125f));
            recoil.Append(eng::Tweens::ScaleYTo(t, TUBE_REST_SCALE, 0.075f));
        } else {
            recoil.Insert(0, eng::Tweens::MoveTo(m, p - u * 0.2f, 0.25f).SetEase(eng::Ease::OutQuint));
        }
        recoil.Insert(0.25f, eng::Tweens::MoveTo(m, p, 0.125f).SetEase(eng::Ease::InCirc));
    }

    // The launch belongs to the cannon: if the bubble goes first, the completion still frees
    // the barrel for the next load.
    eng::Sequence launch = eng::Tweens::NewSequence(*this);
    // Brings the bubble to local z 0 before it is shot, and its 0.25 s is also the delay that lets
    // the model finish its backward move.
    launch.Append(eng::Tweens::MoveLocalZTo(loaded->GetTransform(), 0.0f, 0.25f));
    eng::Ref<Cannon> self(this);
    launch.OnComplete([self, direction] {
        Cannon* c = self.Get();
        if (!c) return;
        // Freed before the check for a lost bubble, since an early return with the flag still set
        // would block every later shot.
        c->_isFiring = false;
        Bubble* shot = c->_bubbleToShoot.Get();
        if (!shot) return;
        if (auto* sm = korvo::SoundManager::instance()) sm->play(korvo::SoundClipId::BALL_FIRED, 1.0f, false);
        shot->Shoot(direction);
        SetSeenByRays(*shot, false);
        c->SpawnDustParticles();
        // The barrel counts as full until this point, so no load can put a second bubble in it
        // during the recoil. The counter likewise counts only bubbles that really left.
        c->_bubbleToShoot = nullptr;
        ++c->_shotsFired;
    });
}

void Cannon::SpawnDustParticles() {
    if (!dustTemplate) return;
    eng::SceneObject& dust = GetWorld().Instantiate(dustTemplate, MuzzlePosition(), eng::Quat::Identity());
    for (eng::ParticleSystem* ps : dust.GetComponentsInChildren<eng::ParticleSystem>()) ps->Play();
    // The dust object removes itself after 2.5 s, so shots do not pile up objects in the world.
    GetWorld().Destroy(dust, 2.5f);
}
