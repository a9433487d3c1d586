// Shared drawing helpers of graphics.
#include "engine/ui/UiGraphic.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/ui/UiSystem.h"

namespace eng {

// Gives graphics their rectangle, their final colour and the step from a local box to a
// screen-space draw item. OnCreated finds or adds the UiRect and keeps a reference, which Rect
// renews if the component has gone. CollectDraws in UiImage shows the usual path: colour from
// DrawColor, box from the rect, then EmitQuad, which adds at most one item to the context's list.
// Changes that matter to hit tests are reported through MarkInterfaceChanged.
void UiGraphic::OnCreated() {
    UiRect* r = Owner().GetComponent<UiRect>();
    _rect = r ? r : &Owner().AddComponent<UiRect>();
    MarkInterfaceChanged(*this);
}

// Hit tests read which graphics are enabled raycast targets.
void UiGraphic::OnEnabled() {
    MarkInterfaceChanged(*this);
}

void UiGraphic::OnDisabled() {
    MarkInterfaceChanged(*this);
}

void UiGraphic::SetRaycastTarget(bool on) {
    // Setting the same value again reports no change.
    if (on != _raycastTarget) MarkInterfaceChanged(*this);
    _raycastTarget = on;
}

UiRect& UiGraphic::Rect() const {
    if (UiRect* r = _rect.Get()) return *r;
    // The rect was destroyed on its own; graphics never go without one.
    UiRect* r = Owner().GetComponent<UiRect>();
    if (!r) r = &Owner().AddComponent<UiRect>();
    _rect = r;
    return *r;
}

// Opacities multiply: a colour at 0.8, a tint at 0.5 and a group alpha of 0.5 give 0.2.
Rgba UiGraphic::DrawColor(float alpha) const {
    Rgba c = _color * _tint;
    c.a *= alpha;
    return c;
}

void UiGraphic::EmitQuad(const UiDrawContext& ctx, const Transform& t, const UiBox& local, const UiBox& uv,
                         const Rgba& color, TextureId texture, const Material* material, uint64_t source,
                         const Rgba& outline, float outlineWidth) {
    const bool glyph = outlineWidth > 0;
    if ((color.a <= 0 && !(glyph && outline.a > 0)) || local.Width() <= 0 || local.Height() <= 0) return;
    Vec3 s = t.LossyScale();
    if (std::fabs(s.x) < 1e-6f || std::fabs(s.y) < 1e-6f) return;
    Vec2 c = local.Center();
    DrawItem item;
    item.kind = texture ? DrawKind::Sprite : DrawKind::Quad;
    item.space = DrawSpace::Screen;
    item.layer = ctx.layer;
    // Items are placed by their centre, which differs from the transform's position unless the box
    // is centred on the pivot.
    item.position = t.TransformPoint({c.x, c.y, 0});
    item.position.z = 0;
    item.size = {local.Width() * std::fabs(s.x), local.Height() * std::fabs(s.y)};
    item.rotation = t.Rotation().AngleZ();
    item.color = color;
    item.texture = texture;
    // A mirrored element reads its texture backwards.
    item.textureOffset = {s.x < 0 ? uv.max.x : uv.min.x, s.y < 0 ? uv.max.y : uv.min.y};
    // With a negative x scale and u from 0.25 to 0.75, the offset is 0.75 and the tiling -0.5, so
    // u runs back to 0.25. The item's size stays positive.
    item.textureTiling = {s.x < 0 ? -uv.Width() : uv.Width(), s.y < 0 ? -uv.Height() : uv.Height()};
    item.material = material;
    item.source = source;
    if (glyph) {
        item.outline = outline;
        item.outlineWidth = outlineWidth;
    }
    ctx.out.Add(item);
}

}  // namespace eng
