// Bubble: setup and look, the per-frame movement by move mode, contacts, bounces and pulses.
#include "game/gameplay/Bubble.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextLabel.h"
#include "engine/render/TrailRenderer.h"
#include "engine/tween/Tweens.h"
#include "game/audio/SoundManager.h"
#include "game/gameplay/BubbleLook.h"
#include "game/gameplay/BubbleQueue.h"
#include "game/gameplay/BubbleTemplate.h"
#include "game/gameplay/ChainRoller.h"
#include "game/gameplay/PlayState.h"
#include "game/gameplay/TrackPathHolder.h"

using korvo::SoundClipId;
using korvo::SoundManager;

int Bubble::Saturation() {
    static const int id = eng::Material::PropertyId("_Saturation");
    return id;
}

int Bubble::Brightness() {
    static const int id = eng::Material::PropertyId("_Brightness");
    return id;
}

Bubble* Bubble::FindOnObjectOrParents(eng::SceneObject& obj) {
    for (eng::Transform* t = &obj.GetTransform(); t; t = t->Parent())
        if (Bubble* b = t->Owner().GetComponent<Bubble>()) return b;
    return nullptr;
}

void Bubble::SetParts(eng::MeshRenderer* renderer, eng::TextLabel* text, eng::TrailRenderer* trail) {
    _renderer = renderer;
    _text = text;
    _trail = trail;
}

void Bubble::SetCue(eng::MeshRenderer* cue) {
    _cue = cue;
}
eng::MeshRenderer* Bubble::Cue() const {
    return _cue.Get();
}

eng::MeshRenderer* Bubble::Renderer() const {
    return _renderer.Get();
}
eng::TextLabel* Bubble::Label() const {
    return _text.Get();
}
eng::TrailRenderer* Bubble::Trail() const {
    return _trail.Get();
}

void Bubble::Setup(EBubbleType type) {
    if (!bt::PlayState::Current())
        eng::Log::Warning("Bubble set up without a game manager: using the run's tuning asset");
    const GameConfigurationSO& cfg = bt::Tuning();
    _queueSpeed = cfg.queueSpeed;
    _shotSpeed = cfg.shotSpeed;
    _acceleration = cfg.mergeAcceleration;

    _moveType = EMoveType::NONE;
    _type = type;

    if (eng::TextLabel* label = _text.Get()) {
        const std::string text = TypeToString(type);
        label->SetText(text);
        // Long values get smaller digits, so that "2048" stays inside its ball.
        label->SetSize(kBubbleBallDiameter * bt::LabelHeightShare(text.size()));
    }

    // Measured from what is drawn, so a template with a bigger ball gets a wider chain.
    if (auto* r = Owner().GetComponentInChildren<eng::MeshRenderer>(true)) _diameter = r->Bounds().size.x;

    _transform = &GetTransform();
    CustomizeAppearence(type);
}

void Bubble::CustomizeAppearence(EBubbleType type) {
    int n = ToNumber(type);
    if (n < 0 || n >= kBubbleTypeCount) {
        eng::Log::Error("No look for bubble value number " + std::to_string(n));
        return;
    }
    const ColorTypeInfo& entry = colorTypePairs[size_t(n)];
    const eng::Rgba ink = bt::ReadableInk(bt::DrawnColor(entry));
    if (eng::TextLabel* label = _text.Get()) label->SetColor(ink);
    if (eng::MeshRenderer* cue = _cue.Get()) {
        const bt::BubbleCue kind = bt::CueFor(type);
        cue->Owner().SetActive(kind != bt::BubbleCue::None);
        cue->GetMaterial().SetMainTexture(cueTextures[kind == bt::BubbleCue::Dots ? 1 : 0]);
        cue->GetMaterial().SetColor({ink.r, ink.g, ink.b, 0.8f});
    }
    eng::MeshRenderer* renderer = _renderer.Get();
    if (!renderer) return;
    eng::Material& m = renderer->GetMaterial();
    m.SetColor(entry.color);
    m.SetFloat(Saturation(), entry.saturation);
    m.SetFloat(Brightness(), entry.brightness);
    if (eng::TrailRenderer* trail = _trail.Get()) {
        eng::Rgba c = entry.color;
        c.a = 0.75f;
        trail->GetMaterial().SetColor(c);
    }
}

eng::Rgba Bubble::GetColor() const {
    int n = ToNumber(_type);
    if (n < 0 || n >= kBubbleTypeCount) return eng::Rgba::White();
    return colorTypePairs[size_t(n)].color;
}

void Bubble::AddToQueue(BubbleQueue& queue, TrackPathHolder* path, float startingDistance, bool setPosition) {
    if (eng::TrailRenderer* trail = _trail.Get()) trail->Owner().SetActive(false);
    _queue = &queue;
    _hasQueue = true;
    // Without a list of its own: a chain may be refilled while it rolls.
    for (const auto& component : Owner().Components())
        if (auto* c = dynamic_cast<eng::Collider*>(component.get()))
            c->SetContactFilter(kChainContactGroup, kChainContactMask);
    _path = path;
    queue.Roller().Add(*this);
    _distanceCovered = startingDistance;
    if (setPosition && path) {
        GetTransform().SetPosition(path->PointAt(startingDistance, eng::TrackPath::EndMode::Wrap));
        // A placement is a teleport: the contact pass must not sweep the bubble along the
        // line from where it was (it could cross the black hole on the way).
        for (eng::Collider* c : Owner().GetComponents<eng::Collider>()) c->ResetSweep();
    }
}

// Membership is permanent: a chain that is gone still leaves its bubbles members.
bool Bubble::IsInQueue() const {
    return _hasQueue;
}
BubbleQueue* Bubble::Queue() const {
    return _queue.Get();
}
TrackPathHolder* Bubble::Path() const {
    return _path.Get();
}

void Bubble::Shoot(const eng::Vec3& direction) {
    _shotDirection = direction;
    _moveType = EMoveType::SHOT;
    _shotSpeed = bt::Tuning().shotSpeed;
    if (eng::TrailRenderer* trail = _trail.Get()) trail->Owner().SetActive(true);
    _numBounces = 0;
    // Its first step at once, as every later frame's: a launch completes after the frame's
    // updates, and a shot that waited for the next frame's would leave a frame after the
    // quarter second.
    const float dt = GetWorld().Clock().deltaTime;
    eng::Transform& t = GetTransform();
    t.SetPosition(t.Position() + _shotDirection * (_shotSpeed * dt));
    _shotSpeed = SpedUp(_shotSpeed, _acceleration, dt);
}

void Bubble::UpdateDistanceCovered(float dst) {
    _distanceCovered = dst;
    if (!_transform) return;
    if (TrackPathHolder* path = _path.Get())
        _transform->SetPosition(path->PointAt(dst, eng::TrackPath::EndMode::Clamp));
}

// The factor applies once per 1/60 s of scaled time, not per frame: a frozen game (time scale
// 0) must not speed a shot up to infinity, and other frame rates fly the same flight. The cap
// keeps it finite however long it flies; it is far above any speed a shot reaches on screen.
float Bubble::SpedUp(float speed, float acceleration, float dt) {
    if (!(dt > 0)) return speed;
    const double next = double(speed) * std::pow(double(acceleration), double(dt) * 60.0);
    if (!std::isfinite(next)) return speed;
    return float(std::clamp(next, -double(MAX_SHOT_SPEED), double(MAX_SHOT_SPEED)));
}

// Rolling is what nearly every bubble does every frame: that path alone, with the frame time
// read once by the caller.
void Bubble::Roll(float dt) {
    _distanceCovered += _queueSpeed * dt;
    if (TrackPathHolder* path = _path.Get())
        (_transform ? *_transform : GetTransform())
            .SetPosition(path->PointAt(_distanceCovered, eng::TrackPath::EndMode::Clamp));
}

void Bubble::Step() {
    if (_moveType == EMoveType::QUEUE) {
        Roll(Owner().GetWorld().Clock().deltaTime);
    } else if (_moveType == EMoveType::SHOT && !FlyOn()) {
        return;
    }
    if (_isRainbowMatEnabled) AnimateRainbow();
}

void Bubble::OnUpdate() {
    Step();
}

void Bubble::UpdateEach(const std::vector<Bubble*>& members, float dt,
                        const eng::Ref<TrackPathHolder>& track) {
    // The members on the roller's track skip looking it up each; anything else a member does
    // may take it away, so it is looked up again after that.
    TrackPathHolder* shared = track.Get();
    const eng::TrackPath* sharedPath = shared ? shared->Path() : nullptr;
    const size_t n = members.size();
    for (size_t i = 0; i < n; ++i) {
        Bubble* b = members[i];
        if (!b || !eng::World::UpdateDue(*b)) continue;
        if (b->_moveType != EMoveType::QUEUE) {
            b->Step();
            shared = track.Get();
            sharedPath = shared ? shared->Path() : nullptr;
            continue;
        }
        b->_distanceCovered += b->_queueSpeed * dt;
        eng::Transform& t = b->_transform ? *b->_transform : b->GetTransform();
        if (!b->_onRollerTrack) {
            if (TrackPathHolder* path = b->_path.Get())
                t.SetPosition(path->PointAt(b->_distanceCovered, eng::TrackPath::EndMode::Clamp));
        } else if (sharedPath) {
            t.SetPosition(sharedPath->PointAt(b->_distanceCovered, eng::TrackPath::EndMode::Clamp));
        } else if (shared) {
            t.SetPosition({});  // what a holder without a path answers
        }
        if (b->_isRainbowMatEnabled) b->AnimateRainbow();
    }
}

void Bubble::OnDestroyed() {
    if (bt::ChainRoller* roller = _roller.Get()) roller->Remove(*this);
}

bool Bubble::FlyOn() {
    const float dt = GetWorld().Clock().deltaTime;
    eng::Transform& t = GetTransform();
    eng::Vec3 p = t.Position() + _shotDirection * (_shotSpeed * dt);
    t.SetPosition(p);
    _shotSpeed = SpedUp(_shotSpeed, _acceleration, dt);
    if (eng::Camera* cam = eng::Camera::Main(GetWorld())) {
        // Out through the top, or through the bottom (a shot aimed below the cannon):
        // either way it never comes back.
        const float vy = cam->WorldToViewport(p).y;
        if (vy > 1.0f || vy < 0.0f) {
            if (!onBubbleHit.Empty()) onBubbleHit.Invoke(nullptr, nullptr);
            _moveType = EMoveType::NONE;
            eng::Destroy(Owner());
            return false;
        }
    }
    return true;
}

void Bubble::AnimateRainbow() {
    if (eng::MeshRenderer* r = _renderer.Get())
        r->GetMaterial().SetTextureOffset({-float(GetWorld().Clock().time * RAINBOW_ANIM_SPEED), 0.0f});
}

void Bubble::OnTriggerContact(eng::Collider& other) {
    // A bubble that burst or left the view this frame is already gone for the game; a late
    // contact in the same physics pass must not put it into the chain.
    if (Owner().IsDestroyPending()) return;
    eng::SceneObject& obj = other.Owner();
    if (obj.CompareTag("Bounds") && _moveType == EMoveType::SHOT && !onBubbleHit.Empty())
        onBubbleHit.Invoke(nullptr, nullptr);
    Bubble* that = FindOnObjectOrParents(obj);
    if (that && that != this && !IsInQueue() && that->IsInQueue() && !that->Owner().IsDestroyPending() &&
        !onBubbleHit.Empty())
        onBubbleHit.Invoke(this, that);
}

void Bubble::Bounce() {
    if (_moveType != EMoveType::SHOT) return;
    SoundManager::Play(SoundClipId::WALL_BOUNCE, 1.0f, false);
    const int maxBounces = bt::Tuning().maxBounces;
    if (_numBounces >= maxBounces) {
        SoundManager::Play(SoundClipId::BALL_LOST, 1.0f, false);
        // A burst ends the shot like leaving the field does, so the cannon learns of it
        // without the walls having to pretend to be an exit.
        if (!onBubbleHit.Empty()) onBubbleHit.Invoke(nullptr, nullptr);
        // Stops here: a burst shot neither reflects nor flies on until it is removed.
        _moveType = EMoveType::NONE;
        eng::Destroy(Owner());
        return;
    }
    _shotDirection.x = -_shotDirection.x;
    ++_numBounces;
}

void Bubble::EnableRainbowMaterial() {
    _isRainbowMatEnabled = true;
    if (eng::MeshRenderer* r = _renderer.Get()) r->SetMaterial(rainbowMaterial);
}

void Bubble::Wobble() {
    eng::Transform& t = GetTransform();
    eng::Tweens::NewSequence(t)
        .Append(eng::Tweens::ScaleTo(t, 1.15f, 0.25f))
        .Append(eng::Tweens::ScaleTo(t, 1.0f, 0.25f));
}
