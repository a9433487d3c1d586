// Lookups on a track of the size the levels use: ten segments, about 60 units long.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/math/MathUtil.h"
#include "engine/path/TrackPath.h"

namespace {

// Lists cubic Bezier points in the order anchor, outgoing handle, incoming handle, next anchor.
// The first and last anchors have one handle each, so ten segments give 3 * 10 + 1 = 31 points.
// The radius shrinks from 5 to 1.5.
eng::TrackPath Spiral() {
    std::vector<eng::Vec3> pts;
    // A spiral drawn inward; each segment a quarter turn.
    float r = 5;
    for (int seg = 0; seg <= 10; ++seg) {
        float a = float(seg) * eng::kPi / 2, rr = r - 0.35f * float(seg);
        eng::Vec3 p{rr * std::cos(a), rr * 1.7f * std::sin(a), 0};
        // The derivative of the ellipse by angle, for radius 1. Scaled by about 0.55 of the
        // radius, it gives the usual handle length for a quarter turn.
        eng::Vec3 t{-std::sin(a), 1.7f * std::cos(a), 0};
        if (seg > 0) pts.push_back(p - t * (rr * 0.55f));
        pts.push_back(p);
        if (seg < 10) pts.push_back(p + t * (rr * 0.55f));
    }
    return *eng::TrackPath::FromPoints(pts);
}

void BM_PointAt(benchmark::State& state) {
    eng::TrackPath path = Spiral();
    float d = 0, step = path.Length() / 997.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(path.PointAt(d, eng::TrackPath::EndMode::Wrap));
        // Each lookup jumps 37/997 of the length, so neighbouring calls land in different places.
        // d runs up to twice the length, so about half the lookups have to wrap.
        d += step * 37;
        if (d > 2 * path.Length()) d -= 2 * path.Length();
    }
    state.counters["length"] = path.Length();
}
BENCHMARK(BM_PointAt);

void BM_RotationAt(benchmark::State& state) {
    eng::TrackPath path = Spiral();
    float d = 0, step = path.Length() / 997.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(path.RotationAt(d, eng::TrackPath::EndMode::Clamp));
        d += step * 37;
        // Kept within one length, because beyond it Clamp would keep answering for the end.
        if (d > path.Length()) d -= path.Length();
    }
}
BENCHMARK(BM_RotationAt);

void BM_ClosestDistance(benchmark::State& state) {
    eng::TrackPath path = Spiral();
    float a = 0;
    for (auto _ : state) {
        // Query points circle an ellipse of 3 by 4, about 21 degrees apart, so they fall at
        // varying distances from the track.
        a += 0.37f;
        benchmark::DoNotOptimize(path.ClosestDistance({3 * std::cos(a), 4 * std::sin(a), 0}));
    }
}
BENCHMARK(BM_ClosestDistance)->Unit(benchmark::kMicrosecond);

}  // namespace
