// A trail: the world positions its transform passed through during the last `time` seconds
// of scaled time, drawn as a strip that narrows to EndWidth() and fades out towards its tail.
// It records in the draw phase, after every update and tween of the frame, so it follows
// where its object really ended up. Frozen time freezes it; it forgets its points when it is
// enabled again, so a reused trail never draws a streak from where it was last shown.
#pragma once

#include <vector>

#include "engine/math/Vec3.h"
#include "engine/render/Drawable.h"
#include "engine/render/Material.h"

namespace eng {

class TrailRenderer : public Drawable {
public:
    struct Point {
        Vec3 position;
        double time = 0;  // scaled time when recorded
    };

    float Time() const { return _time; }
    void SetTime(float seconds) { _time = seconds > 0 ? seconds : 0; }
    float Width() const { return _width; }
    void SetWidth(float width) { _width = width; }
    float EndWidth() const { return _endWidth; }
    void SetEndWidth(float width) { _endWidth = width; }
    // Points closer than this to the newest one move it instead of adding another.
    float MinVertexDistance() const { return _minVertexDistance; }
    void SetMinVertexDistance(float d) { _minVertexDistance = d; }
    bool Emitting() const { return _emitting; }
    void SetEmitting(bool emitting) { _emitting = emitting; }

    // Colour comes from the material (a bubble sets it to its colour at 0.75 alpha).
    Material& GetMaterial() { return _material; }
    const Material& GetMaterial() const { return _material; }
    void SetMaterial(const Material& m) { _material = m; }

    void Clear() { _points.clear(); }
    // Oldest first.
    const std::vector<Point>& Points() const { return _points; }
    int PointCount() const { return int(_points.size()); }
    // The sum of the segments' lengths, in world units.
    float Length() const;

    void OnEnabled() override { Clear(); }
    void Advance(float dt, double now) override;
    void CollectDraw(DrawList& out) override;

protected:
    void OnDrawableCreated() override { _points.reserve(64); }

private:
    std::vector<Point> _points;
    float _time = 0.3f;
    float _width = 0.3f;
    float _endWidth = 0.0f;
    float _minVertexDistance = 0.05f;
    bool _emitting = true;
    double _now = 0;
    Material _material;
};

}  // namespace eng
