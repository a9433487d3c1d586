// A curve of keyframes (time, value, in and out tangents), evaluated as cubic Hermite segments
// and held at the first and last key's value outside them. Used as a tween's easing: the tween
// reads it over time 0..1 and takes the value as its eased progress.
#pragma once

#include <initializer_list>
#include <vector>

namespace eng {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;   // slope arriving at the key
    float outTangent = 0;  // slope leaving the key
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    AnimationCurve(std::initializer_list<Keyframe> keys);
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // From (t0, v0) to (t1, v1) in a straight line.
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    // From (t0, v0) to (t1, v1), flat at both ends.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

    // Keeps the keys ordered by time; a key at the time of another comes after it.
    void AddKey(const Keyframe& key);
    const std::vector<Keyframe>& Keys() const { return _keys; }
    bool Empty() const { return _keys.empty(); }

    // 0 without keys; the end values outside the keys' times.
    float Evaluate(float time) const;

private:
    void SortAndClean();
    std::vector<Keyframe> _keys;
};

}  // namespace eng
