// Angles between vectors in degrees, and turns about z.
#include "game/gameplay/AngleUtils.h"

#include <algorithm>
#include <cmath>

#include "engine/math/MathUtil.h"

float AngleUtils::Angle(const eng::Vec3& a, const eng::Vec3& b) {
    const float denom = std::sqrt(a.LengthSquared() * b.LengthSquared());
    // Vectors this short have no direction worth measuring.
    if (denom < 1e-15f) return 0.0f;
    const float c = std::clamp(eng::Vec3::Dot(a, b) / denom, -1.0f, 1.0f);
    return std::acos(c) * eng::kRadToDeg;
}

float AngleUtils::Angle360(const eng::Vec3& from, const eng::Vec3& to, const eng::Vec3& right) {
    const float a = Angle(from, to);
    return Angle(right, to) > 90.0f ? 360.0f - a : a;
}

eng::Vec3 AngleUtils::RotateZ(const eng::Vec3& v, float degrees) {
    const float r = degrees * eng::kDegToRad;
    const float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}
