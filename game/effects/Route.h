// Route: one cubic Bezier curve given by four point objects, for FollowRoute to travel. Its
// preview draws the curve as a row of small spheres with the two control arms, for a debug view
// of a scene; the game itself never calls it.
#pragma once

#include <array>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"

// What a route preview draws, in world units at z = 0.
struct RoutePreview {
    struct Sphere {
        eng::Vec3 center;
        float radius;
    };
    struct Line {
        eng::Vec3 from, to;
    };
    std::vector<Sphere> spheres;
    std::vector<Line> lines;
};

class Route : public eng::Component {
public:
    static constexpr float kPreviewStep = 0.05f;
    static constexpr float kPreviewRadius = 0.25f;

    std::vector<eng::Ref<eng::SceneObject>> controlPoints;  // P0 … P3
    eng::Vec2 gizmosPosition{};                             // the last preview point

    // B(t) = (1 − t)³·P0 + 3(1 − t)²t·P1 + 3(1 − t)t²·P2 + t³·P3, on x and y.
    static eng::Vec2 CurvePoint(const std::array<eng::Vec2, 4>& p, float t);

    // The world x and y of the first four children of `route`, in child order; false when it has
    // fewer than four.
    static bool ReadPoints(const eng::Transform& route, std::array<eng::Vec2, 4>& out);

    // Spheres along the curve for t = 0, 0.05, … while t ≤ 1 (t summed in single precision), then
    // the lines P0–P1 and P2–P3. Draws nothing while a control point is missing.
    void DrawPreview(RoutePreview& out);
};
