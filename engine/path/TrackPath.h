// TrackPath: the track the chain rolls on, a chain of cubic Bezier segments sampled into an
// arc-length table, so that distances along it are world distances: a bubble that advances
// its distance at a constant rate moves at a constant world speed.
//
// Built from a start point and three points (two controls, an end) per segment, as a track
// file holds them; distance 0 is the start point. Depends on math and the log only; loading
// the file is the content loaders' job.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/MathUtil.h"
#include "engine/math/Quat.h"
#include "engine/math/Vec3.h"

namespace eng {

class TrackPath {
public:
    // Past either end a distance either stops at that end, or continues from the other end
    // (a distance beyond the length continues from the start; below 0, back from the end).
    enum class EndMode { Clamp, Wrap };

    // Bounds of a track that can be sampled: the table holds a few entries per hundredth of a
    // unit of length, so a longer one would take more memory than a level is worth.
    static constexpr size_t kMaxPoints = 3001;
    static constexpr float kMaxCoordinate = 1000.0f;     // world units from the origin, each axis
    static constexpr float kMaxPolygonLength = 5000.0f;  // the control polygon's, which bounds the curve's
    static constexpr float kMinLength = 0.01f;

    // Empty when `points` make a track (1 + 3k of them, k >= 1, finite, within the bounds
    // above, at least two distinct); otherwise what is wrong.
    static std::string Check(const std::vector<Vec3>& points);
    // Validates (Check) and samples `points`; on bad input logs an error saying what is wrong
    // and returns nothing.
    static std::optional<TrackPath> FromPoints(std::vector<Vec3> points);

    float Length() const { return _length; }
    int SegmentCount() const { return _segmentCount; }
    const std::vector<Vec3>& ControlPoints() const { return _points; }

    // Every rolling bubble asks this every frame: inline, and an index into the table.
    Vec3 PointAt(float distance, EndMode mode) const {
        return Evaluate(ParameterAt(MapDistance(distance, mode)));
    }
    // Unit direction of travel at that distance.
    Vec3 TangentAt(float distance, EndMode mode) const;
    // The rotation that turns +x onto the direction of travel and keeps +z (the view axis) as
    // it is for a track in the screen plane; for such a track it is a pure turn about z.
    Quat RotationAt(float distance, EndMode mode) const;
    // The distance in [0, Length()] whose point lies closest to `point`.
    float ClosestDistance(const Vec3& point) const;

private:
    TrackPath() = default;
    float MapDistance(float distance, EndMode mode) const {
        float length = Length();
        if (!std::isfinite(distance)) return 0;
        if (mode == EndMode::Clamp) return Clamp(distance, 0.0f, length);
        float d = distance - length * std::floor(distance / length);
        return d >= length || d < 0 ? 0.0f : d;
    }
    // Curve parameter (segment index plus local t) at a mapped distance, and the grid cell.
    float ParameterAt(float d, size_t* cell = nullptr) const {
        float x = d * _invStep;
        // A mapped distance lies on the track: x is a cell count, at least 0, that an int holds.
        size_t k = std::min(size_t(int(x)), _lastCell);
        if (cell) *cell = k;
        // Never below 0 (x is at least its whole part); above 1 only past the last cell.
        float f = std::min(x - float(int(k)), 1.0f);
        return _gridU[k] + (_gridU[k + 1] - _gridU[k]) * f;
    }
    // Four lanes at once (x, y, z, unused): each lane does the very operations of the scalar
    // form, in the same order, so the point is the same to the bit.
    using Lanes = float __attribute__((vector_size(16)));
    Vec3 Evaluate(float u) const {
        int seg = std::min(int(u), _segmentCount - 1);
        const Lanes* p = &_lanes[size_t(seg) * 3];
        float t = u - float(seg);
        float m = 1 - t;
        const Lanes v =
            p[0] * (m * m * m) + p[1] * (3 * m * m * t) + p[2] * (3 * m * t * t) + p[3] * (t * t * t);
        return {v[0], v[1], v[2]};
    }
    Vec3 Derivative(float u) const;

    std::vector<Vec3> _points;
    std::vector<Lanes> _lanes;  // the same points, one to a vector register
    int _segmentCount = 0;
    float _length = 0;
    // The arc-length table on a uniform grid of distances (k * _step), so a lookup is an
    // index, not a search: the curve parameter (segment index plus local t) and the point.
    float _step = 0, _invStep = 0;
    std::vector<float> _gridU;
    size_t _lastCell = 0;  // the last cell's index: _gridU.size() - 2
    std::vector<Vec3> _gridPoints;
    // Per segment: bounds of its control points (which hold the curve) and its grid range.
    struct SegmentInfo {
        Vec3 lo, hi;
        size_t first, last;
    };
    std::vector<SegmentInfo> _segments;
};

}  // namespace eng
