// Overlap, sweep and ray tests of spheres and boxes turned about z.
#include "engine/physics/ShapeQueries.h"

#include <algorithm>
#include <cmath>

#include "engine/math/MathUtil.h"

namespace eng {

namespace {

// Parameter tolerance of the swept tests; paths are at most a few tens of units long.
constexpr float kSweepTolerance = 1e-7f;

float AxisDistance(float v, float h) {
    if (v < -h) return -h - v;
    if (v > h) return v - h;
    return 0;
}

}  // namespace

Vec3 WorldBox::WorldHalf() const {
    float c = std::fabs(cos), s = std::fabs(sin);
    return {c * half.x + s * half.y, s * half.x + c * half.y, half.z};
}

float SqDistanceToBox(const Vec3& local, const Vec3& half) {
    float dx = AxisDistance(local.x, half.x), dy = AxisDistance(local.y, half.y),
          dz = AxisDistance(local.z, half.z);
    return dx * dx + dy * dy + dz * dz;
}

bool SpheresOverlap(const WorldSphere& a, const WorldSphere& b) {
    float r = a.radius + b.radius;
    return (a.center - b.center).LengthSquared() <= r * r;
}

bool SphereOverlapsBox(const WorldSphere& s, const WorldBox& b) {
    return SqDistanceToBox(b.ToLocal(s.center), b.half) <= s.radius * s.radius;
}

bool BoxesOverlap(const WorldBox& a, const WorldBox& b) {
    Vec3 d = b.center - a.center;
    if (std::fabs(d.z) > a.half.z + b.half.z) return false;
    // Separating axes in the screen plane: the two axes of each box.
    const float axes[4][2] = {{a.cos, a.sin}, {-a.sin, a.cos}, {b.cos, b.sin}, {-b.sin, b.cos}};
    for (const auto& ax : axes) {
        auto radius = [&](const WorldBox& box) {
            float u = std::fabs(box.cos * ax[0] + box.sin * ax[1]);
            float v = std::fabs(-box.sin * ax[0] + box.cos * ax[1]);
            return box.half.x * u + box.half.y * v;
        };
        if (std::fabs(d.x * ax[0] + d.y * ax[1]) > radius(a) + radius(b)) return false;
    }
    return true;
}

bool SweepSpheres(const Vec3& a0, const Vec3& a1, float ra, const Vec3& b0, const Vec3& b1, float rb,
                  float& tOut) {
    // In b's frame a moves in a straight line; solve |d0 + t dv| = R for the first root.
    Vec3 d0 = a0 - b0;
    Vec3 dv = (a1 - a0) - (b1 - b0);
    float r = ra + rb;
    float c = d0.LengthSquared() - r * r;
    if (c <= 0) {
        tOut = 0;
        return true;
    }
    float a = dv.LengthSquared();
    float b = Vec3::Dot(d0, dv);
    if (a <= 1e-20f || b >= 0) return false;
    float disc = b * b - a * c;
    if (disc < 0) return false;
    float t = (-b - std::sqrt(disc)) / a;
    if (t > 1) return false;
    tOut = std::max(t, 0.0f);
    return true;
}

bool SweepSphereBox(const Vec3& p0, const Vec3& p1, float r, const WorldBox& box, float& tOut) {
    Vec3 l0 = box.ToLocal(p0);
    Vec3 step = box.DirToLocal(p1 - p0);
    float r2 = r * r;
    auto f = [&](float t) { return SqDistanceToBox(l0 + step * t, box.half); };
    if (f(0) <= r2) {
        tOut = 0;
        return true;
    }
    // Cheap rejection: the path's bounds against the box grown by r.
    Vec3 l1 = l0 + step;
    if (std::min(l0.x, l1.x) > box.half.x + r || std::max(l0.x, l1.x) < -box.half.x - r ||
        std::min(l0.y, l1.y) > box.half.y + r || std::max(l0.y, l1.y) < -box.half.y - r ||
        std::min(l0.z, l1.z) > box.half.z + r || std::max(l0.z, l1.z) < -box.half.z - r)
        return false;

    // The distance from a point moving on a line to a convex set is convex in t, so the
    // points within r form one interval: find any point in it, then bisect to its start.
    float hit = -1;
    if (f(1) <= r2) {
        hit = 1;
    } else {
        const GoldenSectionResult found =
            GoldenSectionSearch(f, 0, 1, kSweepTolerance, 64, [r2](float d2) { return d2 <= r2; });
        if (!found.stopped) return false;
        hit = found.t;
    }
    float lo = 0, hi = hit;
    for (int i = 0; i < 40 && hi - lo > kSweepTolerance; ++i) {
        float mid = 0.5f * (lo + hi);
        if (f(mid) <= r2)
            hi = mid;
        else
            lo = mid;
    }
    tOut = hi;
    return true;
}

bool RayBox(const Vec3& origin, const Vec3& dir, const WorldBox& b, RayResult& out) {
    Vec3 o = b.ToLocal(origin);
    if (SqDistanceToBox(o, b.half) <= 0) return false;  // the origin is inside or on the surface
    Vec3 d = b.DirToLocal(dir);
    const float os[3] = {o.x, o.y, o.z}, ds[3] = {d.x, d.y, d.z}, hs[3] = {b.half.x, b.half.y, b.half.z};
    // Slabs: the entry is the latest near-face crossing, the exit the earliest far one.
    float tEnter = -INFINITY, tExit = INFINITY;
    int enterAxis = -1;
    float enterSign = 0;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(ds[i]) < 1e-12f) {
            if (os[i] < -hs[i] || os[i] > hs[i]) return false;
            continue;
        }
        float inv = 1.0f / ds[i];
        float t1 = (-hs[i] - os[i]) * inv, t2 = (hs[i] - os[i]) * inv;
        float sign = -1;  // entering through the -half face
        if (t1 > t2) {
            std::swap(t1, t2);
            sign = 1;
        }
        if (t1 > tEnter) {
            tEnter = t1;
            enterAxis = i;
            enterSign = sign;
        }
        tExit = std::min(tExit, t2);
    }
    if (enterAxis < 0 || tEnter > tExit || tExit < 0) return false;
    tEnter = std::max(tEnter, 0.0f);
    Vec3 n{};
    if (enterAxis == 0) n.x = enterSign;
    if (enterAxis == 1) n.y = enterSign;
    if (enterAxis == 2) n.z = enterSign;
    out.distance = tEnter;
    out.point = origin + dir * tEnter;
    out.normal = b.DirToWorld(n);
    return true;
}

}  // namespace eng
