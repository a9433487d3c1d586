// Line intersection: the cross-product test of two infinite lines, and its play-plane form.
#include "game/gameplay/LineUtils.h"

#include <cmath>

// Finds the point two infinite lines share by means of cross products; the 2D form sets z to 0 in
// its inputs and hands them to the 3D one.
bool LineUtils::LineLineIntersection(eng::Vec3& intersection, const eng::Vec3& linePoint1,
                                     const eng::Vec3& lineVec1, const eng::Vec3& linePoint2,
                                     const eng::Vec3& lineVec2) {
    const eng::Vec3 w = linePoint2 - linePoint1;
    const eng::Vec3 c12 = eng::Vec3::Cross(lineVec1, lineVec2);
    const eng::Vec3 c32 = eng::Vec3::Cross(w, lineVec2);
    const float planar = eng::Vec3::Dot(w, c12);
    const float c12Sq = c12.LengthSquared();
    // A planar value near 0 means the lines share a plane; the second test rejects parallel or
    // zero directions, whose c12Sq could not be divided by.
    if (std::fabs(planar) < 0.0001f && c12Sq > 0.0001f) {
        // Lines (0,0) along (1,1) and (4,0) along (0,2) give s = 16 / 4 = 4, meeting at (4,4).
        const float s = eng::Vec3::Dot(c32, c12) / c12Sq;
        intersection = linePoint1 + lineVec1 * s;
        return true;
    }
    intersection = eng::Vec3::Zero();
    return false;
}

bool LineUtils::LineLine2DIntersection(eng::Vec3& intersection, const eng::Vec3& linePoint1,
                                       const eng::Vec3& lineVec1, const eng::Vec3& linePoint2,
                                       const eng::Vec3& lineVec2) {
    auto flat = [](const eng::Vec3& v) { return eng::Vec3{v.x, v.y, 0}; };
    return LineLineIntersection(intersection, flat(linePoint1), flat(lineVec1), flat(linePoint2),
                                flat(lineVec2));
}
