// A line through a list of points, drawn as one connected strip of the given width, its
// colour blended from the start colour to the end colour along its length and multiplied by
// the material's. The material's texture repeats along the line once per world unit, times
// its tiling, moved by its offset: scrolling the offset scrolls the dots of the aiming line.
//
// Points are in world space unless SetUseWorldSpace(false), when they are local to the transform.
#pragma once

#include <vector>

#include "engine/math/Rgba.h"
#include "engine/math/Vec3.h"
#include "engine/render/Drawable.h"
#include "engine/render/Material.h"

namespace eng {

class LineRenderer : public Drawable {
public:
    // Grows or shrinks the list; new points are at the origin.
    void SetPositionCount(int count);
    int GetPositionCount() const { return int(_positions.size()); }
    // An index outside 0..count-1 is ignored (GetPosition answers the origin) with a warning.
    void SetPosition(int index, const Vec3& p);
    Vec3 GetPosition(int index) const;
    void AddPosition(const Vec3& p) { _positions.push_back(p); }
    const std::vector<Vec3>& Positions() const { return _positions; }

    Rgba StartColor() const { return _startColor; }
    void SetStartColor(const Rgba& c) { _startColor = c; }
    Rgba EndColor() const { return _endColor; }
    void SetEndColor(const Rgba& c) { _endColor = c; }
    float Width() const { return _width; }
    void SetWidth(float width) { _width = width; }
    bool UseWorldSpace() const { return _worldSpace; }
    void SetUseWorldSpace(bool world) { _worldSpace = world; }

    Material& GetMaterial() { return _material; }
    const Material& GetMaterial() const { return _material; }
    void SetMaterial(const Material& m) { _material = m; }

    // The sum of the segments' lengths, in world units.
    float Length() const;

    void CollectDraw(DrawList& out) override;

private:
    Vec3 WorldPoint(int i) const;

    std::vector<Vec3> _positions;
    Rgba _startColor = Rgba::White();
    Rgba _endColor = Rgba::White();
    float _width = 0.1f;
    bool _worldSpace = true;
    Material _material;
};

}  // namespace eng
