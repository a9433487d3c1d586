// TrackPath: validation, the arc-length table, and lookups in it.
#include "engine/path/TrackPath.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/math/MathUtil.h"

namespace eng {

namespace {

// The table's step: at most this far apart in world units, and at least this many per segment.
constexpr float kMaxSampleSpacing = 0.01f;
constexpr int kMinSamplesPerSegment = 16;
// The cap bounds the fine table's memory; a segment whose control polygon exceeds 81.92 units is
// sampled more coarsely than kMaxSampleSpacing.
constexpr int kMaxSamplesPerSegment = 8192;

// p points at the four control points of one segment. The result is not normalized: its length is
// the speed that ArcLength integrates, and it is zero at an end whose handle lies on the anchor.
Vec3 BezierDerivative(const Vec3* p, float t) {
    float m = 1 - t;
    return (p[1] - p[0]) * (3 * m * m) + (p[2] - p[1]) * (6 * m * t) + (p[3] - p[2]) * (3 * t * t);
}

// Arc length of one segment between t0 and t1 (five-point Gauss-Legendre on the speed).
float ArcLength(const Vec3* p, float t0, float t1) {
    static const float x[5] = {0.0f, -0.5384693101f, 0.5384693101f, -0.9061798459f, 0.9061798459f};
    static const float w[5] = {0.5688888889f, 0.4786286705f, 0.4786286705f, 0.2369268851f, 0.2369268851f};
    // Maps the nodes from -1..1 onto t0..t1. The weights add up to 2, so a constant speed v over
    // 0.25..0.75 gives 2v * 0.25 = 0.5v.
    float half = 0.5f * (t1 - t0), mid = 0.5f * (t0 + t1), sum = 0;
    for (int i = 0; i < 5; ++i) sum += w[i] * BezierDerivative(p, mid + half * x[i]).Length();
    return sum * half;
}

bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

std::string TrackPath::Check(const std::vector<Vec3>& points) {
    const size_t n = points.size();
    // Neighbouring segments share an anchor: 4 points make one segment, 7 make two. The first test
    // also stops 0 points, where n - 1 would wrap, and 1 point, which passes the remainder test.
    if (n < 4 || (n - 1) % 3 != 0)
        return "a track needs a start point and 3 points per segment (1 + 3k, k >= 1), got " +
               std::to_string(n) + " points";
    if (n > kMaxPoints)
        return std::to_string(n) + " points are more than a track may have (" + std::to_string(kMaxPoints) +
               ")";
    double polygon = 0;
    bool distinct = false;
    for (size_t i = 0; i < n; ++i) {
        const Vec3& p = points[i];
        // Must come before the range test, which a NaN would pass because its comparisons are
        // false.
        if (!Finite(p)) return "point " + std::to_string(i) + " is not a finite number";
        if (std::fabs(p.x) > kMaxCoordinate || std::fabs(p.y) > kMaxCoordinate ||
            std::fabs(p.z) > kMaxCoordinate)
            return "point " + std::to_string(i) + " lies beyond " + std::to_string(int(kMaxCoordinate)) +
                   " units of the origin";
        if (i > 0) {
            const double dx = double(p.x) - points[i - 1].x, dy = double(p.y) - points[i - 1].y,
                         dz = double(p.z) - points[i - 1].z;
            polygon += std::sqrt(dx * dx + dy * dy + dz * dz);
            distinct = distinct || !(p == points[0]);
        }
    }
    if (!distinct) return "all its points are in one place";
    // The curve is no longer than its control polygon, so this limit also bounds the number of
    // cells FromPoints creates.
    if (polygon > kMaxPolygonLength)
        return "it is too long (its control points span " + std::to_string(long(polygon)) +
               " units, at most " + std::to_string(int(kMaxPolygonLength)) + ")";
    return {};
}

std::optional<TrackPath> TrackPath::FromPoints(std::vector<Vec3> points) {
    if (std::string problem = Check(points); !problem.empty()) {
        Log::Error("TrackPath: " + problem);
        return std::nullopt;
    }
    TrackPath path;
    path._points = std::move(points);
    path._segmentCount = int(path._points.size() - 1) / 3;
    // A fine table of (distance, parameter) first, integrated per interval ...
    std::vector<float> fineS{0}, fineU{0};
    // Distance from the start of the track to the end of each segment, used below to find the
    // segment's cells.
    std::vector<float> segmentEnd;
    int segments = path.SegmentCount();
    for (int seg = 0; seg < segments; ++seg) {
        const Vec3* p = &path._points[size_t(seg) * 3];
        // The control polygon is never shorter than the curve: enough samples for the spacing.
        float polygon = Vec3::Distance(p[0], p[1]) + Vec3::Distance(p[1], p[2]) + Vec3::Distance(p[2], p[3]);
        int count = int(std::ceil(polygon / kMaxSampleSpacing));
        count = std::clamp(count, kMinSamplesPerSegment, kMaxSamplesPerSegment);
        // Continues from the previous segment, so distances run on over the whole track.
        float s = fineS.back();
        for (int k = 1; k <= count; ++k) {
            float t0 = float(k - 1) / float(count), t1 = float(k) / float(count);
            s += ArcLength(p, t0, t1);
            fineS.push_back(s);
            // The whole part of a parameter is the segment and the fraction the place in it: 1.25
            // is a quarter through the second segment.
            fineU.push_back(float(seg) + t1);
        }
        segmentEnd.push_back(s);
    }
    path._length = fineS.back();
    // Written as a negation so that a NaN length is refused too. Points that are distinct but very
    // close pass Check and are caught here.
    if (!(path._length > kMinLength)) {
        Log::Error("TrackPath: the track has no length (all its points are in one place)");
        return std::nullopt;
    }

    // ... then resampled at even distances.
    size_t cells = size_t(std::ceil(path._length / kMaxSampleSpacing));
    cells = std::max<size_t>(cells, 1);
    // Rounding the cell count up keeps the step within the spacing: a length of 0.025 gives 3
    // cells of about 0.0083. The tables hold one entry more than there are cells, for the far end.
    path._step = path._length / float(cells);
    path._invStep = float(cells) / path._length;
    path._gridU.resize(cells + 1);
    path._lastCell = cells - 1;
    path._gridPoints.resize(cells + 1);
    // Distances only grow from one entry to the next, so j never moves back and one pass covers
    // both tables.
    size_t j = 0;
    for (size_t k = 0; k <= cells; ++k) {
        // The last entry takes the length itself, so rounding in the product cannot miss the end.
        float d = k == cells ? path._length : float(k) * path._step;
        while (j + 2 < fineS.size() && fineS[j + 1] < d) ++j;
        float ds = fineS[j + 1] - fineS[j];
        // Between fine distances 1.0 and 1.2, d = 1.05 gives f = 0.25. An interval without length
        // takes its start instead of dividing by zero.
        float f = ds > 0 ? Clamp01((d - fineS[j]) / ds) : 0.0f;
        path._gridU[k] = fineU[j] + (fineU[j + 1] - fineU[j]) * f;
        path._gridPoints[k] = path.Evaluate(path._gridU[k]);
    }
    float start = 0;
    for (int seg = 0; seg < segments; ++seg) {
        const Vec3* p = &path._points[size_t(seg) * 3];
        SegmentInfo info;
        // A Bezier curve stays within the hull of its control points, so a box around all four
        // encloses the segment, though not always tightly.
        info.lo = info.hi = p[0];
        for (int i = 1; i < 4; ++i) {
            info.lo = {std::min(info.lo.x, p[i].x), std::min(info.lo.y, p[i].y), std::min(info.lo.z, p[i].z)};
            info.hi = {std::max(info.hi.x, p[i].x), std::max(info.hi.y, p[i].y), std::max(info.hi.z, p[i].z)};
        }
        // Rounded outward, so a cell across a join belongs to both segments. At 100 cells per
        // unit, a segment from 0.025 to 0.057 gets first 2 and last 6, with last exclusive.
        info.first = std::min(cells, size_t(std::max(0.0f, std::floor(start * path._invStep))));
        info.last = std::min(cells, size_t(std::ceil(segmentEnd[size_t(seg)] * path._invStep)));
        path._segments.push_back(info);
        start = segmentEnd[size_t(seg)];
    }
    return path;
}

Vec3 TrackPath::Derivative(float u) const {
    // At the end of the track u equals the segment count; the limit turns that into the last
    // segment at t = 1.
    int seg = std::min(int(u), SegmentCount() - 1);
    return BezierDerivative(&_points[size_t(seg) * 3], u - float(seg));
}

Vec3 TrackPath::TangentAt(float distance, EndMode mode) const {
    size_t cell = 0;
    float u = ParameterAt(MapDistance(distance, mode), &cell);
    Vec3 d = Derivative(u);
    if (d.LengthSquared() > 1e-12f) return d.Normalized();
    // A control point on its anchor stops the curve there; just inside, it points the way.
    int seg = std::min(int(u), SegmentCount() - 1);
    float t = u - float(seg);
    // Steps inward from either end to stay in the same segment: t = 0 becomes 0.001, t = 1 becomes
    // 0.999.
    d = Derivative(float(seg) + (t < 0.5f ? t + 1e-3f : t - 1e-3f));
    if (d.LengthSquared() > 1e-12f) return d.Normalized();
    // All four points of the segment in one place: take the table's chord.
    Vec3 chord = _gridPoints[cell + 1] - _gridPoints[cell];
    return chord.LengthSquared() > 0 ? chord.Normalized() : Vec3::Right();
}

Quat TrackPath::RotationAt(float distance, EndMode mode) const {
    Vec3 t = TangentAt(distance, mode);
    float planar = std::sqrt(t.x * t.x + t.y * t.y);
    // A tangent along z has no heading in the plane, so yaw stays 0 rather than following rounding
    // noise.
    float yaw = planar > 1e-6f ? std::atan2(t.y, t.x) * kRadToDeg : 0.0f;
    Quat turn = Quat::AxisAngle({0, 0, 1}, yaw);
    if (std::fabs(t.z) < 1e-6f) return turn;
    // Out of the screen plane: tilt the turned x axis up or down toward the tangent.
    Vec3 flat = turn * Vec3::Right();
    // Perpendicular to both the heading and z: for a heading of (1, 0, 0) it is (0, -1, 0).
    Vec3 axis = Vec3::Cross(flat, Vec3{0, 0, 1});
    float pitch = std::atan2(t.z, planar) * kRadToDeg;
    return (Quat::AxisAngle(axis, pitch) * turn).Normalized();
}

float TrackPath::ClosestDistance(const Vec3& point) const {
    // The nearest chord of the table, then a fine search on the curve around it. Segments
    // are visited nearest bounds first, and skipped once their bounds lie farther than the
    // best chord so far.
    auto boundsDistance2 = [&](const SegmentInfo& seg) {
        // The gap to the box along one axis, 0 inside it: for a box from 2 to 5, a point at 7
        // gives 2.
        float dx = std::max({seg.lo.x - point.x, 0.0f, point.x - seg.hi.x});
        float dy = std::max({seg.lo.y - point.y, 0.0f, point.y - seg.hi.y});
        float dz = std::max({seg.lo.z - point.z, 0.0f, point.z - seg.hi.z});
        return dx * dx + dy * dy + dz * dz;
    };
    std::vector<std::pair<float, size_t>> order;
    order.reserve(_segments.size());
    for (size_t i = 0; i < _segments.size(); ++i) order.push_back({boundsDistance2(_segments[i]), i});
    std::sort(order.begin(), order.end());
    float best = INFINITY, bestS = 0;
    for (const auto& [bound, index] : order) {
        // Both values are squared distances, and the bounds are sorted, so no later segment can
        // come closer.
        if (bound > best) break;
        const SegmentInfo& seg = _segments[index];
        for (size_t i = seg.first; i < seg.last; ++i) {
            Vec3 a = _gridPoints[i], ab = _gridPoints[i + 1] - a;
            float len2 = ab.LengthSquared();
            // Projects the point onto the chord and keeps it between the ends; a chord without
            // length counts as its start.
            float f = len2 > 0 ? Clamp01(Vec3::Dot(point - a, ab) / len2) : 0.0f;
            float d2 = (a + ab * f - point).LengthSquared();
            if (d2 < best) {
                best = d2;
                // Turns cell and fraction back into distance: cell 10 at 0.5 with a step of 0.01
                // is 0.105.
                bestS = std::min(_length, (float(i) + f) * _step);
            }
        }
    }
    auto dist2 = [&](float s) { return (PointAt(s, EndMode::Clamp) - point).LengthSquared(); };
    // A cell is no longer than kMaxSampleSpacing, so the window reaches past the neighbouring
    // cells, cut off at the track's ends.
    float lo = std::max(0.0f, bestS - 2 * kMaxSampleSpacing),
          hi = std::min(Length(), bestS + 2 * kMaxSampleSpacing);
    const float s = GoldenSectionSearch(dist2, lo, hi, 1e-6f, 40, [](float) { return false; }).t;
    // The search may settle on a point farther away than the chord's; the chord's distance is then
    // returned.
    return dist2(s) <= best ? s : bestS;
}

}  // namespace eng
