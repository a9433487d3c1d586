// Sampling and arc-length lookup of Catmull-Rom paths.
#include "engine/tween/CatmullRomPath.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace eng {

Vec3 CatmullRomPath::Segment(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float t) {
    float t2 = t * t, t3 = t2 * t;
    return (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
            (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) *
           0.5f;
}

void CatmullRomPath::Clear() {
    _samples.clear();
    _distances.clear();
}

void CatmullRomPath::Build(std::span<const Vec3> points, int resolution) {
    Clear();
    if (resolution < 1) {
        Log::Warning("CatmullRomPath: a resolution below 1 sample per segment; using 1");
        resolution = 1;
    }
    if (points.empty()) return;
    size_t n = points.size();
    _samples.reserve((n - 1) * size_t(resolution) + 1);
    _samples.push_back(points[0]);
    // The ends get mirrored neighbours, so the path leaves the first point and reaches the last
    // heading along their segments instead of stopping flat.
    for (size_t i = 0; i + 1 < n; ++i) {
        const Vec3& p1 = points[i];
        const Vec3& p2 = points[i + 1];
        Vec3 p0 = i > 0 ? points[i - 1] : p1 * 2.0f - p2;
        Vec3 p3 = i + 2 < n ? points[i + 2] : p2 * 2.0f - p1;
        for (int s = 1; s < resolution; ++s)
            _samples.push_back(Segment(p0, p1, p2, p3, float(s) / resolution));
        _samples.push_back(p2);
    }
    _distances.reserve(_samples.size());
    float d = 0;
    _distances.push_back(0);
    for (size_t i = 1; i < _samples.size(); ++i) {
        d += Vec3::Distance(_samples[i - 1], _samples[i]);
        _distances.push_back(d);
    }
}

Vec3 CatmullRomPath::PointAtDistance(float distance) const {
    if (_samples.empty()) return {};
    if (!(distance > 0)) return _samples.front();
    if (distance >= _distances.back()) return _samples.back();
    // First sample beyond `distance`; the point lies on the chord before it.
    size_t i = size_t(std::upper_bound(_distances.begin(), _distances.end(), distance) - _distances.begin());
    float a = _distances[i - 1], span = _distances[i] - a;
    float t = span > 0 ? (distance - a) / span : 0.0f;
    return Vec3::LerpUnclamped(_samples[i - 1], _samples[i], t);
}

}  // namespace eng
