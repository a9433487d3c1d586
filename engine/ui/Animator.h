// Plays named states on an object: each state is a clip of keyed properties (position,
// scale, rotation, opacity) of the object or of objects below it, with a length, looping or
// not, and a speed. The current state's normalised time is its time over its length: 0 at
// its start, 1 at its end, and past 1 afterwards (a looping state keeps counting; its pose
// wraps, a one-shot state holds its last pose).
//
// Animators advance after the frame's updates, with the tweens, on scaled time unless set to
// unscaled (so a panel can slide while the game is frozen). Play sets the pose of the start
// time at once. Position keys move an element's anchored position (the transform's local
// position for objects without a UiRect); opacity keys set a UiRect's alpha.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "engine/math/Vec3.h"
#include "engine/tween/Ease.h"

namespace eng {

class SceneObject;

enum class AnimProperty : uint8_t { Position, Scale, Rotation, Alpha };

struct AnimKey {
    float time = 0;            // seconds from the clip's start
    Vec3 value;                // position/scale xyz, rotation Euler degrees, alpha in x
    Ease ease = Ease::Linear;  // the way from this key to the next
};

struct AnimTrack {
    std::string path;  // "" for the animator's object, else child names joined by '/'
    AnimProperty property = AnimProperty::Position;
    std::vector<AnimKey> keys;  // by time
};

class AnimationClip {
public:
    // A length that is not positive makes a clip that is at its end at once.
    AnimationClip(std::string name, float length, bool loop = false);

    // Adds a key (keys of a track stay sorted by time); returns the clip for chaining.
    AnimationClip& Key(std::string_view path, AnimProperty property, float time, Vec3 value,
                       Ease ease = Ease::Linear);

    const std::string& Name() const { return _name; }
    float Length() const { return _length; }
    bool Loop() const { return _loop; }
    const std::vector<AnimTrack>& Tracks() const { return _tracks; }

    // The track's value at a time, held before its first key and after its last.
    static Vec3 Sample(const AnimTrack& track, float time);

private:
    std::string _name;
    float _length;
    bool _loop;
    std::vector<AnimTrack> _tracks;
};

class Animator : public Component {
public:
    void AddState(std::string name, std::shared_ptr<const AnimationClip> clip, float speed = 1);
    void AddState(std::string name, AnimationClip clip, float speed = 1);
    bool HasState(std::string_view name) const;
    // The state played whenever the animator becomes enabled.
    void SetDefaultState(std::string_view name);
    const std::string& DefaultState() const { return _defaultState; }

    // Plays a state from a normalised time; an unknown name is logged and changes nothing.
    bool Play(std::string_view state, float normalizedTime = 0);
    void Stop();

    // "" when nothing plays.
    const std::string& CurrentStateName() const;
    bool IsPlaying(std::string_view state) const;
    float NormalizedTime() const;
    // Seconds of the current state's clip (0 when nothing plays).
    float StateLength() const;

    bool UsesUnscaledTime() const { return _unscaled; }
    void SetUnscaledTime(bool unscaled) { _unscaled = unscaled; }
    float Speed() const { return _speed; }
    void SetSpeed(float speed) { _speed = speed; }

    // Moves the current state on by `seconds` (before speed) and applies its pose.
    void Advance(float seconds);

    void OnCreated() override;
    void OnEnabled() override;

private:
    struct State {
        std::string name;
        std::shared_ptr<const AnimationClip> clip;
        float speed = 1;
    };
    void ApplyPose();
    void ResolveTargets();

    std::vector<State> _states;
    std::string _defaultState;
    int _current = -1;
    float _time = 0;  // seconds into the current state
    float _speed = 1;
    bool _unscaled = false;
    std::vector<Ref<SceneObject>> _targets;  // per track of the current state
};

// Advances every active animator once a frame, in the tween phase.
class AnimatorSystem final : public WorldSystem {
public:
    static constexpr Phase kPhases[] = {Phase::Tweens};
    explicit AnimatorSystem(World&) {}
    void Register(Animator& a) { _animators.emplace_back(&a); }
    void RunPhase(World& world, Phase phase) override;

private:
    std::vector<Ref<Animator>> _animators;
};

}  // namespace eng
