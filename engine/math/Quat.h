// Unit quaternion rotations, with Euler angles in degrees (applied z, then x, then y).
#pragma once

#include <cmath>

#include "engine/math/MathUtil.h"
#include "engine/math/Vec3.h"

namespace eng {

// Stores a rotation as four floats and builds, combines, blends and reads back rotations. A
// product applies its right factor first, which gives Euler its z, x, y order. Rotating a vector,
// Inverse and the angle readers count on unit length, but the four-float constructor stores what
// it is given, so other values need Normalized first.
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quat Identity() { return {}; }
    static Quat AxisAngle(const Vec3& axis, float degrees) {
        Vec3 a = axis.Normalized();
        // A quaternion holds the half angle: 90 degrees about z gives (0, 0, 0.7071, 0.7071).
        float h = degrees * kDegToRad * 0.5f, s = std::sin(h);
        return {a.x * s, a.y * s, a.z * s, std::cos(h)};
    }
    // Rotation about z by `z` degrees, then x, then y.
    static Quat Euler(float xDeg, float yDeg, float zDeg) {
        return AxisAngle({0, 1, 0}, yDeg) * AxisAngle({1, 0, 0}, xDeg) * AxisAngle({0, 0, 1}, zDeg);
    }
    static Quat Euler(const Vec3& deg) { return Euler(deg.x, deg.y, deg.z); }

    constexpr Quat operator*(const Quat& q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
                w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    // Expands q * v * inverse(q) into two cross products, which holds for unit length only. With
    // 90 degrees about z, (1, 0, 0) gives t = (0, 1.4142, 0) and ends as (0, 1, 0).
    constexpr Vec3 operator*(const Vec3& v) const {
        Vec3 u{x, y, z};
        Vec3 t = Vec3::Cross(u, v) * 2.0f;
        return v + t * w + Vec3::Cross(u, t);
    }
    constexpr bool operator==(const Quat&) const = default;

    // The conjugate, which equals the inverse only at unit length.
    constexpr Quat Inverse() const { return {-x, -y, -z, w}; }
    Quat Normalized() const {
        float l = std::sqrt(x * x + y * y + z * z + w * w);
        // A length near zero has no direction to keep and would divide by zero, so it becomes the
        // identity.
        return l > 1e-12f ? Quat{x / l, y / l, z / l, w / l} : Quat{};
    }
    // Euler angles in degrees, each in [0, 360), inverse of Euler() for the angles it produces.
    Vec3 EulerAngles() const;
    // Angle in degrees about z for rotations that only turn in the screen plane.
    float AngleZ() const {
        return std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (y * y + z * z)) * kRadToDeg;
    }

    static float Dot(const Quat& a, const Quat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static float Angle(const Quat& a, const Quat& b) {
        // q and -q are the same rotation, so the sign is dropped and the angle stays within 0 to
        // 180. Rounding can push d past 1, where acos gives NaN.
        float d = std::fabs(Dot(a, b));
        return d >= 1.0f ? 0.0f : 2.0f * std::acos(d) * kRadToDeg;
    }
    static Quat Slerp(Quat a, Quat b, float t);
    // Rotation that turns +z to `forward` with +y as close to `up` as possible.
    static Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3::Up());
};

inline Vec3 Quat::EulerAngles() const {
    // Inverse of Y * X * Z composition.
    float sx = 2.0f * (w * x - y * z);
    // Rounding can carry the sine just past 1, where asin gives NaN.
    sx = Clamp(sx, -1.0f, 1.0f);
    float ax = std::asin(sx);
    float ay, az;
    if (std::fabs(sx) < 0.9999f) {
        ay = std::atan2(2.0f * (w * y + x * z), 1.0f - 2.0f * (x * x + y * y));
        az = std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (x * x + z * z));
    } else {
        // Within about 0.8 degrees of x = ±90, y and z turn about nearly the same line and cannot
        // be told apart. Y takes the whole turn: (90, 50, 20) reads back as (90, 30, 0).
        ay = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z));
        az = 0.0f;
    }
    auto wrap = [](float r) {
        float d = std::fmod(r * kRadToDeg, 360.0f);
        // fmod keeps the sign, so -30 becomes 330.
        return d < 0 ? d + 360.0f : d;
    };
    return {wrap(ax), wrap(ay), wrap(az)};
}

inline Quat Quat::Slerp(Quat a, Quat b, float t) {
    t = Clamp01(t);
    float d = Dot(a, b);
    if (d < 0) {
        // Negating b keeps its rotation but makes the blend take the shorter way round.
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // Near-equal inputs make sin(th) almost zero, so they are blended linearly and brought back to
    // unit length.
    if (d > 0.9995f) {
        return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                    a.w + (b.w - a.w) * t}
            .Normalized();
    }
    float th = std::acos(d), s = std::sin(th);
    float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

inline Quat Quat::LookRotation(const Vec3& forward, const Vec3& up) {
    Vec3 f = forward.Normalized();
    if (f.LengthSquared() < 1e-12f) return {};
    Vec3 r = Vec3::Cross(up, f).Normalized();
    // With forward along up the cross product vanishes; for both at +y the x axis gives r = +z
    // instead.
    if (r.LengthSquared() < 1e-12f) r = Vec3::Cross(Vec3{1, 0, 0}, f).Normalized();
    Vec3 u = Vec3::Cross(f, r);
    // Rotation matrix columns r, u, f to quaternion.
    float m00 = r.x, m01 = u.x, m02 = f.x, m10 = r.y, m11 = u.y, m12 = f.y, m20 = r.z, m21 = u.z, m22 = f.z;
    float tr = m00 + m11 + m22;
    Quat q;
    // Each branch first solves for a component of at least about 0.5 in size, and s is four times
    // it, so the divisions stay well away from zero.
    if (tr > 0) {
        float s = std::sqrt(tr + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.Normalized();
}

}  // namespace eng
