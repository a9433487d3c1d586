// Base of the interface elements that draw: a colour, a tint that a button's state sets, and
// whether pointers stop at it (a raycast target). A graphic needs a UiRect on its object and
// adds one if there is none. The interface system walks the canvases in order and asks each
// active, enabled graphic for its screen-space draw items.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/math/Rgba.h"
#include "engine/render/DrawList.h"
#include "engine/ui/UiRect.h"

namespace eng {

class Material;
class Transform;
class UiSystem;

// What a graphic needs to add its items: the list, the group opacity down to it, and the
// canvas's place in the drawing order.
struct UiDrawContext {
    DrawList& out;
    UiSystem& system;
    float alpha = 1;
    int layer = 0;
};

class UiGraphic : public Component {
public:
    Rgba Color() const { return _color; }
    void SetColor(const Rgba& c) { _color = c; }
    // Multiplies the colour; buttons set it for their pressed and disabled looks.
    Rgba Tint() const { return _tint; }
    void SetTint(const Rgba& c) { _tint = c; }
    bool RaycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool on);

    UiRect& Rect() const;

    // Brings up to date, before any draw of the frame is collected, what the draw will read
    // that may change what others drew (a label's glyphs: a new one can grow the atlas that
    // earlier labels' uvs point into).
    virtual void PrepareDraw() {}
    virtual void CollectDraws(const UiDrawContext& ctx) = 0;

    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;

protected:
    explicit UiGraphic(bool raycastTarget) : _raycastTarget(raycastTarget) {}
    Rgba DrawColor(float alpha) const;
    // Adds one rectangle, `local` about the pivot, with the transform's scale and rotation.
    // A glyph of an atlas with distance fields passes its outline (width in screen pixels; not
    // 0 marks the texture as such an atlas); it is drawn when the glyph or the outline shows.
    static void EmitQuad(const UiDrawContext& ctx, const Transform& t, const UiBox& local, const UiBox& uv,
                         const Rgba& color, TextureId texture, const Material* material, uint64_t source,
                         const Rgba& outline = Rgba::Clear(), float outlineWidth = 0);

private:
    Rgba _color = Rgba::White();
    Rgba _tint = Rgba::White();
    bool _raycastTarget;
    mutable Ref<UiRect> _rect;  // found again if destroyed on its own
};

}  // namespace eng
