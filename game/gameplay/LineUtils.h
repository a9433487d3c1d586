// Line intersection in 3D and in the play plane, for the aiming line's wall and edge tests.
// Plain geometry on eng::Vec3; no state.
#pragma once

#include "engine/math/Vec3.h"

class LineUtils {
public:
    // Where the infinite lines (point, direction) meet. False, with the origin as the
    // intersection, when they are skew, parallel or degenerate.
    static bool LineLineIntersection(eng::Vec3& intersection, const eng::Vec3& linePoint1,
                                     const eng::Vec3& lineVec1, const eng::Vec3& linePoint2,
                                     const eng::Vec3& lineVec2);
    // The same with every z taken as 0.
    static bool LineLine2DIntersection(eng::Vec3& intersection, const eng::Vec3& linePoint1,
                                       const eng::Vec3& lineVec1, const eng::Vec3& linePoint2,
                                       const eng::Vec3& lineVec2);
};
