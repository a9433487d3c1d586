// Axis-aligned bounds in world space: a centre and a full size per axis. What renderers
// report, so that game code can measure what it draws (a bubble's diameter is size.x).
#pragma once

#include "engine/math/Vec3.h"

namespace eng {

struct Bounds {
    Vec3 center;
    Vec3 size;

    Vec3 Extents() const { return size * 0.5f; }
    Vec3 Min() const { return center - Extents(); }
    Vec3 Max() const { return center + Extents(); }
    bool Contains(const Vec3& p) const {
        Vec3 lo = Min(), hi = Max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }
    static Bounds FromMinMax(const Vec3& lo, const Vec3& hi) { return {(lo + hi) * 0.5f, hi - lo}; }
};

}  // namespace eng
