// Angles between vectors in degrees, as the cannon and the aiming line measure them.
#pragma once

#include "engine/math/Vec3.h"

class AngleUtils {
public:
    // The unsigned angle between a and b, 0 … 180; 0 when either is zero.
    static float Angle(const eng::Vec3& a, const eng::Vec3& b);
    // The angle from `from` to `to`, 0 up to 360, measured toward `right` first.
    static float Angle360(const eng::Vec3& from, const eng::Vec3& to, const eng::Vec3& right);
    // v turned about the z axis by `degrees`, counter-clockwise (from +x toward +y).
    static eng::Vec3 RotateZ(const eng::Vec3& v, float degrees);
};
