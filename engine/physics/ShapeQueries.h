// Geometry of the physics module: world-space spheres and boxes, their overlap tests,
// swept spheres and rays. Pure functions on plain values; no scene objects involved.
// Boxes are axis-aligned in their own frame and may be turned about the world z axis
// (cos/sin of that angle), which is all the game's walls and edges need.
#pragma once

#include <cmath>

#include "engine/math/Vec3.h"

namespace eng {

struct WorldSphere {
    Vec3 center;
    float radius = 0;
};

struct WorldBox {
    Vec3 center;
    Vec3 half;  // half extents along the box's own axes
    float cos = 1, sin = 0;

    // A world point in the box's frame (centred, unturned) and back.
    Vec3 ToLocal(const Vec3& p) const {
        Vec3 d = p - center;
        return {cos * d.x + sin * d.y, -sin * d.x + cos * d.y, d.z};
    }
    Vec3 DirToWorld(const Vec3& v) const { return {cos * v.x - sin * v.y, sin * v.x + cos * v.y, v.z}; }
    Vec3 DirToLocal(const Vec3& v) const { return {cos * v.x + sin * v.y, -sin * v.x + cos * v.y, v.z}; }
    // Half extents of the world-axis-aligned box that holds this one.
    Vec3 WorldHalf() const;
};

// Squared distance from a point (in the box's frame) to the box [-half, half].
float SqDistanceToBox(const Vec3& local, const Vec3& half);

bool SpheresOverlap(const WorldSphere& a, const WorldSphere& b);
bool SphereOverlapsBox(const WorldSphere& s, const WorldBox& b);
bool BoxesOverlap(const WorldBox& a, const WorldBox& b);

// First time t in [0, 1] at which sphere a, moving from a0 to a1, touches sphere b moving
// from b0 to b1 (both of their given radii, straight-line motion). False when they never touch.
bool SweepSpheres(const Vec3& a0, const Vec3& a1, float ra, const Vec3& b0, const Vec3& b1, float rb,
                  float& tOut);
// First time t in [0, 1] at which a sphere of radius r moving from p0 to p1 touches the box.
bool SweepSphereBox(const Vec3& p0, const Vec3& p1, float r, const WorldBox& box, float& tOut);

// Rays: `dir` is a unit vector. A shape that contains the origin (its surface included) is not
// hit. On a hit, distance, point and the outward surface normal are set.
struct RayResult {
    float distance = 0;
    Vec3 point;
    Vec3 normal;
};
inline bool RaySphere(const Vec3& origin, const Vec3& dir, const WorldSphere& s, RayResult& out) {
    Vec3 m = origin - s.center;
    float b = Vec3::Dot(m, dir);
    float c = m.LengthSquared() - s.radius * s.radius;
    float disc = b * b - c;
    // Most spheres lie off the ray: that test first, it is the one a branch predictor can learn.
    if (disc < 0) return false;
    if (c <= 0 || b > 0) return false;  // the origin is inside, or outside and pointing away
    float t = -b - std::sqrt(disc);
    if (t < 0) t = 0;
    out.distance = t;
    out.point = origin + dir * t;
    out.normal = s.radius > 0 ? (out.point - s.center) / s.radius : m.Normalized();
    return true;
}
bool RayBox(const Vec3& origin, const Vec3& dir, const WorldBox& b, RayResult& out);

}  // namespace eng
