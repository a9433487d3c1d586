// A renderer of one mesh kind with its own material instance: a ball (Circle), a flat
// rectangle (Quad), a textured rectangle (Sprite), or a thick textured strip along a list of
// points (TrackStrip, the track's bed). Its size is in local units; the transform's position,
// rotation and scale place it. Bounds() reports what it covers in the world.
//
// A Circle without a texture is drawn with the built-in ball shading; the material's
// "_Saturation" and "_Brightness" adjust it.
#pragma once

#include <span>
#include <vector>

#include "engine/math/Quat.h"
#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"
#include "engine/render/Bounds.h"
#include "engine/render/DrawList.h"
#include "engine/render/Drawable.h"
#include "engine/render/Material.h"

namespace eng {

enum class MeshKind : uint8_t { Circle, Quad, Sprite, TrackStrip };

class MeshRenderer : public Drawable {
public:
    MeshRenderer() = default;
    explicit MeshRenderer(MeshKind kind, Vec2 size = {1, 1}) : _kind(kind), _size(size) {}
    MeshRenderer(MeshKind kind, Vec2 size, const Material& material)
        : _kind(kind), _size(size), _material(material) {}

    MeshKind Kind() const { return _kind; }
    void SetKind(MeshKind kind) { _kind = kind; }

    // The renderer's own instance: changing it affects this renderer only.
    Material& GetMaterial() { return _material; }
    const Material& GetMaterial() const { return _material; }
    // Copies `material` (a template's) into the renderer's instance.
    void SetMaterial(const Material& material) { _material = material; }

    // Local size before the transform's scale (a Circle's diameter is size.x).
    Vec2 Size() const { return _size; }
    void SetSize(Vec2 size) { _size = size; }

    bool Visible() const { return _visible; }
    void SetVisible(bool visible) { _visible = visible; }

    // TrackStrip: the centre line in local space and the strip's full width (local units).
    // The texture repeats along the strip once per unit of length, times the tiling. Its
    // points are placed in the world once, and again only when they or the transform change;
    // its items carry a revision that says so (DrawItem::revision).
    void SetStripPoints(std::span<const Vec3> localPoints);
    const std::vector<Vec3>& StripPoints() const { return _strip; }
    float StripWidth() const { return _stripWidth; }
    void SetStripWidth(float width);

    // World-space axis-aligned bounds from the transform's position, rotation and lossy scale.
    eng::Bounds Bounds() const;

    void CollectDraw(DrawList& out) override;

private:
    MeshKind _kind = MeshKind::Quad;
    Vec2 _size{1, 1};
    Material _material;
    bool _visible = true;
    void PlaceStrip();

    std::vector<Vec3> _strip;
    float _stripWidth = 0.5f;
    // The strip in the world, as the transform placed it at `_placedRevision`.
    std::vector<DrawVertex> _placed;
    Vec3 _placedPosition, _placedScale;
    Quat _placedRotation;
    uint32_t _placedRevision = 0;
    bool _stripChanged = true;
};

}  // namespace eng
