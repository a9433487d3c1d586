// Keyframe curve evaluation: binary search for the segment, then the Hermite basis.
#include "engine/tween/AnimationCurve.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace eng {

namespace {
// Keeps keys finite and in time order, then interpolates between the two around the asked time.
// The constructors get there through SortAndClean, AddKey by its own check and a sorted insert, so
// Evaluate can binary search at once. Keys sharing a time stay in the order given, which lets a
// curve jump there.
bool Finite(const Keyframe& k) {
    return std::isfinite(k.time) && std::isfinite(k.value) && std::isfinite(k.inTangent) &&
           std::isfinite(k.outTangent);
}
bool Earlier(const Keyframe& a, const Keyframe& b) {
    return a.time < b.time;
}
}  // namespace

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) : _keys(keys) {
    SortAndClean();
}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : _keys(std::move(keys)) {
    SortAndClean();
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // Two keys at one time would divide by zero, so they get slope 0.
    float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

void AnimationCurve::SortAndClean() {
    // Curves come from content files: a key with a NaN or an infinity would poison every value.
    size_t before = _keys.size();
    std::erase_if(_keys, [](const Keyframe& k) { return !Finite(k); });
    if (_keys.size() != before) Log::Warning("AnimationCurve: dropped keys that are not finite numbers");
    std::stable_sort(_keys.begin(), _keys.end(), Earlier);
}

void AnimationCurve::AddKey(const Keyframe& key) {
    if (!Finite(key)) {
        Log::Warning("AnimationCurve: dropped keys that are not finite numbers");
        return;
    }
    _keys.insert(std::upper_bound(_keys.begin(), _keys.end(), key, Earlier), key);
}

float AnimationCurve::Evaluate(float time) const {
    if (_keys.empty()) return 0;
    // NaN fails every comparison and would slip past both end checks, so it is caught here.
    if (std::isnan(time) || time <= _keys.front().time) return _keys.front().value;
    if (time >= _keys.back().time) return _keys.back().value;
    // The end checks leave time strictly between the first and last key, so next is neither begin
    // nor end.
    auto next = std::upper_bound(_keys.begin(), _keys.end(), Keyframe{time, 0, 0, 0}, Earlier);
    const Keyframe& a = *(next - 1);
    const Keyframe& b = *next;
    float span = b.time - a.time;
    if (span <= 0) return b.value;
    float s = (time - a.time) / span, s2 = s * s, s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    // Tangents are slopes per unit of time while s runs 0 to 1, hence the factor span. EaseInOut
    // from (0, 0) to (1, 1) at 0.25 gives h01 = 0.15625.
    return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

}  // namespace eng
