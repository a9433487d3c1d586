// Animation clips, state playback and the per-frame advance.
#include "engine/ui/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UiRect.h"

namespace eng {

// Turns keyed clips into writes on scene objects. A clip gathers tracks through Key and reads them
// back through Sample, and its constructor turns a length that is negative or not finite into 0.
// Play chooses a state, resolves each track's path to an object in _targets and sets the first
// pose; from then on AnimatorSystem calls Advance, which adds to _time and applies the pose again.
// _targets runs parallel to the tracks Play resolved, so a track and its object share an index.
AnimationClip::AnimationClip(std::string name, float length, bool loop)
    : _name(std::move(name)), _length(std::isfinite(length) && length > 0 ? length : 0), _loop(loop) {}

AnimationClip& AnimationClip::Key(std::string_view path, AnimProperty property, float time, Vec3 value,
                                  Ease ease) {
    // A path and property pair names one track, so repeated calls with the same pair add keys to
    // it.
    auto it = std::find_if(_tracks.begin(), _tracks.end(),
                           [&](const AnimTrack& t) { return t.path == path && t.property == property; });
    if (it == _tracks.end()) {
        _tracks.push_back({std::string(path), property, {}});
        // push_back may have moved the vector's storage, so the iterator is taken afresh.
        it = _tracks.end() - 1;
    }
    AnimKey key{time, value, ease};
    // A key with a time already present goes after the older one. With A at 1 s and B also at 1 s
    // between other keys, the value runs up to A and jumps to B.
    auto at = std::upper_bound(it->keys.begin(), it->keys.end(), time,
                               [](float t, const AnimKey& k) { return t < k.time; });
    it->keys.insert(at, key);
    return *this;
}

Vec3 AnimationClip::Sample(const AnimTrack& track, float time) {
    const auto& keys = track.keys;
    if (keys.empty()) return {};
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // The two returns above leave a time strictly between the first and last key, so `next` has a
    // key before it and is not the end.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const AnimKey& k) { return t < k.time; });
    const AnimKey& b = *next;
    const AnimKey& a = *(next - 1);
    float span = b.time - a.time;
    // The ease of the earlier key shapes the way to the later one. With keys 10 at 1 s and 20 at 3
    // s, time 2 gives 0.5, and a linear ease gives 15.
    float t = span > 0 ? Evaluate(a.ease, (time - a.time) / span) : 1.0f;
    return a.value + (b.value - a.value) * t;
}

void Animator::OnCreated() {
    GetWorld().System<AnimatorSystem>().Register(*this);
}

void Animator::OnEnabled() {
    // Each enable starts the default state from its beginning, whatever was playing before.
    if (!_defaultState.empty()) Play(_defaultState);
}

void Animator::AddState(std::string name, std::shared_ptr<const AnimationClip> clip, float speed) {
    if (!clip) {
        Log::Warning("Animator: state \"" + name + "\" has no clip; not added");
        return;
    }
    for (State& s : _states)
        if (s.name == name) {
            // Replacing in place keeps the order of _states, so the index in _current still means
            // the same name.
            s.clip = std::move(clip);
            s.speed = speed;
            return;
        }
    _states.push_back({std::move(name), std::move(clip), speed});
}

void Animator::AddState(std::string name, AnimationClip clip, float speed) {
    AddState(std::move(name), std::make_shared<const AnimationClip>(std::move(clip)), speed);
}

bool Animator::HasState(std::string_view name) const {
    return std::any_of(_states.begin(), _states.end(), [&](const State& s) { return s.name == name; });
}

void Animator::SetDefaultState(std::string_view name) {
    _defaultState.assign(name);
}

bool Animator::Play(std::string_view state, float normalizedTime) {
    auto it = std::find_if(_states.begin(), _states.end(), [&](const State& s) { return s.name == state; });
    if (it == _states.end()) {
        Log::Warning("Animator: " + Owner().Name() + " has no state \"" + std::string(state) + "\"");
        return false;
    }
    _current = int(it - _states.begin());
    if (!std::isfinite(normalizedTime) || normalizedTime < 0) normalizedTime = 0;
    // Values past 1 are kept: 1.5 of a 2 s clip gives 3 s, which a looping clip shows as its pose
    // at 1 s.
    _time = normalizedTime * it->clip->Length();
    // Targets come first, because ApplyPose writes only through _targets.
    ResolveTargets();
    ApplyPose();
    return true;
}

void Animator::Stop() {
    // The objects keep the last pose written; Advance does nothing while _current is -1.
    _current = -1;
    _time = 0;
}

const std::string& Animator::CurrentStateName() const {
    // Static, so that the returned reference outlives the call.
    static const std::string none;
    return _current >= 0 ? _states[size_t(_current)].name : none;
}

bool Animator::IsPlaying(std::string_view state) const {
    return _current >= 0 && _states[size_t(_current)].name == state;
}

float Animator::StateLength() const {
    return _current >= 0 ? _states[size_t(_current)].clip->Length() : 0;
}

float Animator::NormalizedTime() const {
    if (_current < 0) return 0;
    float length = StateLength();
    // A clip without length counts as finished from the start, so code that waits for 1 does not
    // wait forever.
    return length > 0 ? _time / length : 1.0f;
}

void Animator::Advance(float seconds) {
    if (_current < 0) return;
    const State& s = _states[size_t(_current)];
    float step = seconds * _speed * s.speed;
    // A step that is zero, negative or not finite leaves the time alone, but the pose is still
    // written again below.
    if (std::isfinite(step) && step > 0) _time += step;
    ApplyPose();
}

void Animator::ResolveTargets() {
    const auto& tracks = _states[size_t(_current)].clip->Tracks();
    _targets.resize(tracks.size());
    for (size_t i = 0; i < tracks.size(); ++i) {
        Transform* t = &GetTransform();
        std::string_view path = tracks[i].path;
        // Takes one name off the path each round: "Body/Arm" finds Body, then Arm below it. An
        // empty path skips the loop and leaves the animator's own transform.
        while (t && !path.empty()) {
            size_t slash = path.find('/');
            t = t->Find(path.substr(0, slash));
            path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        }
        if (!t)
            Log::Warning("Animator: " + Owner().Name() + " has no object \"" + tracks[i].path +
                         "\" to animate");
        // A missing object leaves a null entry, so the other tracks keep their index and still
        // play.
        _targets[i] = t ? &t->Owner() : nullptr;
    }
}

void Animator::ApplyPose() {
    const AnimationClip& clip = *_states[size_t(_current)].clip;
    const float length = clip.Length();
    // _time itself is not wrapped. At 2.5 s of a 2 s clip, a loop shows 0.5 s and a one-shot holds
    // 2 s.
    float t = _time;
    if (length <= 0)
        t = 0;
    else if (clip.Loop())
        t = std::fmod(_time, length);
    else
        t = std::min(_time, length);
    const auto& tracks = clip.Tracks();
    for (size_t i = 0; i < tracks.size() && i < _targets.size(); ++i) {
        SceneObject* obj = _targets[i].Get();
        // The path was not found, or the object has gone since Play.
        if (!obj) continue;
        // A clip without length shows each track's last key, even one keyed later than 0.
        Vec3 v = AnimationClip::Sample(
            tracks[i], length <= 0 && !tracks[i].keys.empty() ? tracks[i].keys.back().time : t);
        Transform& tr = obj->GetTransform();
        switch (tracks[i].property) {
            case AnimProperty::Position:
                if (UiRect* r = obj->GetComponent<UiRect>())
                    r->SetAnchoredPosition({v.x, v.y});
                else
                    tr.SetLocalPosition(v);
                break;
            case AnimProperty::Scale:
                tr.SetLocalScale(v);
                break;
            case AnimProperty::Rotation:
                tr.SetLocalEulerAngles(v);
                break;
            case AnimProperty::Alpha:
                // Opacity exists only on a UiRect; other objects ignore the track.
                if (UiRect* r = obj->GetComponent<UiRect>()) r->SetAlpha(v.x);
                break;
        }
    }
}

void AnimatorSystem::RunPhase(World& world, Phase) {
    std::erase_if(_animators, [](const Ref<Animator>& a) { return a.Get() == nullptr; });
    const FrameClock& clock = world.Clock();
    // Walks by index with the size read each round, so an animator registered meanwhile cannot
    // invalidate the loop.
    for (size_t i = 0; i < _animators.size(); ++i) {
        Animator* a = _animators[i].Get();
        if (!a || !a->ActiveAndEnabled() || a->IsDestroyPending()) continue;
        a->Advance(a->UsesUnscaledTime() ? clock.unscaledDeltaTime : clock.deltaTime);
    }
}

}  // namespace eng
