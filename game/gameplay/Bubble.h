// Bubble: the component of one numbered ball. It shows its value (label, colour, material),
// moves itself once per frame in its move mode (rolling along the track as a chain member,
// flying straight as a shot, or standing still) and reports its contacts through onBubbleHit.
// The chain (BubbleQueue) owns the order of its bubbles and tells them where to be and when
// to move; a bubble never looks at its neighbours.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Rgba.h"
#include "engine/math/Vec3.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "game/gameplay/BubbleType.h"
#include "game/gameplay/GameConfigurationSO.h"
#include "game/gameplay/ListenerList.h"

namespace eng {
class MeshRenderer;
class TextLabel;
class TrailRenderer;
class Transform;
class SceneObject;
}  // namespace eng

class BubbleQueue;
class TrackPathHolder;
namespace bt {
class ChainRoller;
}

class Bubble : public eng::Component {
public:
    using EBubbleType = ::EBubbleType;
    using ColorTypeInfo = ::ColorTypeInfo;

    enum class EMoveType : int32_t {
        NONE = 0,   // stands still
        SHOT = 1,   // flies straight as a fired shot
        QUEUE = 2,  // rolls along the track with the chain
        HOLD = 3,   // stands still and stays still when the chain resumes
    };

    // (this bubble, the chain bubble it touched), or (null, null) when a shot's flight is over
    // without a hit: it touched a "Bounds" object (an open edge), left the view at the top or bottom, or
    // burst at a wall. The pointers are valid during the call.
    using OnBubbleHit = bt::ListenerList<Bubble*, Bubble*>;

    static constexpr const char* TAG = "Bubble";
    static constexpr float RAINBOW_ANIM_SPEED = 2.5f;
    // World units per second; a shot crosses the whole view in a frame long before this.
    static constexpr float MAX_SHOT_SPEED = 2000.0f;
    // Material property ids of "_Saturation" and "_Brightness", looked up on first use.
    static int Saturation();
    static int Brightness();

    // "1" … "2048", "ERROR" outside the twelve values.
    static std::string TypeToString(EBubbleType type) { return BubbleTypeToString(type); }
    // The Bubble on `obj` or on the nearest of its parents that has one, or null.
    static Bubble* FindOnObjectOrParents(eng::SceneObject& obj);

    // Editor data: the look of each value (entry n for value number n) and the goal look.
    std::array<ColorTypeInfo, kBubbleTypeCount> colorTypePairs{};
    eng::Material rainbowMaterial;
    OnBubbleHit onBubbleHit;

    // The template's parts: the ball, the value label and the trail (any may be null).
    void SetParts(eng::MeshRenderer* renderer, eng::TextLabel* text, eng::TrailRenderer* trail);
    // The sprite of the value's second cue (ring, dots or none) and its two pictures.
    void SetCue(eng::MeshRenderer* cue);
    eng::MeshRenderer* Cue() const;
    std::array<eng::TextureId, 2> cueTextures{};
    eng::MeshRenderer* Renderer() const;
    eng::TextLabel* Label() const;
    eng::TrailRenderer* Trail() const;

    // Prepares a new bubble of that value; BubbleCreator calls it on every bubble it makes.
    virtual void Setup(EBubbleType type);

    EBubbleType Type() const { return _type; }
    EMoveType MoveType() const { return _moveType; }
    float DistanceCovered() const { return _distanceCovered; }
    float Diameter() const { return _diameter; }
    eng::Rgba GetColor() const;

    // Makes the bubble a member of `queue` on `path` at `startingDistance`; with setPosition
    // it is placed at that distance (wrapping past the path's end). The move mode is kept.
    void AddToQueue(BubbleQueue& queue, TrackPathHolder* path, float startingDistance, bool setPosition);
    bool IsInQueue() const;
    BubbleQueue* Queue() const;
    TrackPathHolder* Path() const;

    // Starts a flight along `direction` (a unit vector in the screen plane).
    void Shoot(const eng::Vec3& direction);
    eng::Vec3 ShotDirection() const { return _shotDirection; }
    float ShotSpeed() const { return _shotSpeed; }
    // `speed` after `dt` seconds of scaled time at `acceleration` per 1/60 s.
    static float SpedUp(float speed, float acceleration, float dt);
    int NumBounces() const { return _numBounces; }

    // Sets the distance and, once set up, places the bubble there (clamped to the path's ends).
    void UpdateDistanceCovered(float dst);

    void StopMovement() { _moveType = EMoveType::NONE; }
    void ResumeMovement() { _moveType = EMoveType::QUEUE; }
    void HoldMovement() { _moveType = EMoveType::HOLD; }
    bool IsHolding() const { return _moveType == EMoveType::HOLD; }

    // A side wall's contact: reflects a shot, or bursts it after its last allowed bounce
    // (which notifies onBubbleHit(null, null) first).
    void Bounce();
    void EnableRainbowMaterial();
    bool IsRainbowMatEnabled() const { return _isRainbowMatEnabled; }
    // A short pulse of the scale: up to 1.15 and back to 1 over 0.5 s.
    void Wobble();

    std::string ToString() const { return TypeToString(_type); }

    void OnUpdate() override;
    void OnTriggerContact(eng::Collider& other) override;
    void OnDestroyed() override;
    // The update of each of `members` that the world's pass would update now, in turn, in a
    // frame of `dt` seconds: a chain's members, whose updates its roller runs. Members marked
    // as on `track` use it without looking up their own.
    static void UpdateEach(const std::vector<Bubble*>& members, float dt,
                           const eng::Ref<TrackPathHolder>& track);

protected:
    // Gives the bubble the look of its value; Emoji replaces it.
    virtual void CustomizeAppearence(EBubbleType type);

private:
    friend class bt::ChainRoller;
    // The update itself, for the world's pass and the roller's loop alike.
    void Step();
    void Roll(float dt);
    // A shot's step of this frame; false when it left the view and is gone.
    bool FlyOn();
    void AnimateRainbow();

    EBubbleType _type = EBubbleType::B_1;
    EMoveType _moveType = EMoveType::NONE;
    eng::Ref<BubbleQueue> _queue;
    bool _hasQueue = false;
    eng::Ref<TrackPathHolder> _path;
    float _distanceCovered = 0;
    float _diameter = 0;
    float _queueSpeed = 0;
    eng::Vec3 _shotDirection{};
    float _shotSpeed = 0;
    float _acceleration = 1;
    int _numBounces = 0;
    eng::Transform* _transform = nullptr;
    bool _isRainbowMatEnabled = false;
    eng::Ref<eng::MeshRenderer> _renderer;
    eng::Ref<eng::TextLabel> _text;
    eng::Ref<eng::TrailRenderer> _trail;
    eng::Ref<eng::MeshRenderer> _cue;
    eng::Ref<bt::ChainRoller> _roller;  // the one running this bubble's update, if any
    size_t _rollSlot = 0;
    bool _onRollerTrack = false;  // its path is its roller's track
};
