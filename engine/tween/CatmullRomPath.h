// A smooth path through a list of 3D points: uniform Catmull-Rom segments between neighbours,
// each sampled `resolution` times, with an arc-length table so that a point can be found by the
// distance travelled along it. The samples include every given point, so the path passes
// through them exactly. Used by path tweens; rebuilding keeps the storage it already has.
#pragma once

#include <span>
#include <vector>

#include "engine/math/Vec3.h"

namespace eng {

class CatmullRomPath {
public:
    CatmullRomPath() = default;
    CatmullRomPath(std::span<const Vec3> points, int resolution) { Build(points, resolution); }

    // `resolution` is the number of samples per segment (at least 1).
    void Build(std::span<const Vec3> points, int resolution);
    void Clear();

    bool Empty() const { return _samples.empty(); }
    float Length() const { return _distances.empty() ? 0.0f : _distances.back(); }
    // The point `distance` along the path, held at its ends; the origin for an empty path.
    Vec3 PointAtDistance(float distance) const;
    // The point at `fraction` (0..1) of the length.
    Vec3 PointAtFraction(float fraction) const { return PointAtDistance(fraction * Length()); }
    const std::vector<Vec3>& Samples() const { return _samples; }

    // One uniform Catmull-Rom segment from p1 (t = 0) to p2 (t = 1).
    static Vec3 Segment(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float t);

private:
    std::vector<Vec3> _samples;
    std::vector<float> _distances;  // along the path to each sample
};

}  // namespace eng
