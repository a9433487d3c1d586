// Image draw items and fills.
#include "engine/ui/UiImage.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/TextureLibrary.h"

namespace eng {

namespace {

// Looked up on first use: the property table is another file's static.
struct FillIds {
    int amount = Material::PropertyId("_FillAmount");
    int origin = Material::PropertyId("_FillOrigin");
    int clockwise = Material::PropertyId("_FillClockwise");
};
// The static is filled on the first call and kept, so later draws do not look the names up again.
const FillIds& Ids() {
    static const FillIds ids;
    return ids;
}

}  // namespace

void UiImage::SetTexture(std::string_view name) {
    _texture = GetWorld().System<TextureLibrary>().Get(name);
}

void UiImage::SetFillAmount(float amount) {
    // The finite check comes first because std::clamp would let a NaN through.
    _fillAmount = std::isfinite(amount) ? std::clamp(amount, 0.0f, 1.0f) : 0.0f;
}

UiBox UiImage::DrawRect() const {
    UiBox r = Rect().LocalRect();
    if (!_preserveAspect || !_texture) return r;
    // Its size without painting it again once a renderer has let its pixels go.
    const TextureLibrary& library = GetWorld().System<TextureLibrary>();
    const eng::Texture* tex = library.Peek(_texture);
    // Lookup is tried just for an entry that Peek found without a width; a null from Peek falls
    // through to the plain rectangle below.
    if (tex && tex->image.width <= 0) tex = library.Lookup(_texture);
    if (!tex || tex->image.width <= 0 || tex->image.height <= 0 || r.Width() <= 0 || r.Height() <= 0)
        return r;
    float aspect = float(tex->image.width) / float(tex->image.height);
    Vec2 c = r.Center();
    float w = r.Width(), h = r.Height();
    // Shrinks the side that is too long and keeps the other. A square texture in a 200 by 100 box
    // becomes 100 by 100 around the same centre; in a 100 by 200 box the height shrinks instead.
    if (w / h > aspect)
        w = h * aspect;
    else
        h = w / aspect;
    return {{c.x - w * 0.5f, c.y - h * 0.5f}, {c.x + w * 0.5f, c.y + h * 0.5f}};
}

void UiImage::CollectDraws(const UiDrawContext& ctx) {
    Rgba color = DrawColor(ctx.alpha);
    if (color.a <= 0) return;
    UiBox rect = DrawRect();
    UiBox uv{{0, 0}, {1, 1}};
    const Material* material = nullptr;
    switch (_fillMethod) {
        case FillMethod::None:
            break;
        case FillMethod::Horizontal:
        case FillMethod::Vertical: {
            if (_fillAmount <= 0) return;
            // The cut applies to the rectangle after the aspect fit, so half a fill is half of the
            // visible picture, not of the element.
            FillPart part = LinearFill(rect, uv, _fillMethod, _fillOrigin, _fillAmount);
            rect = part.rect;
            uv = part.uv;
            break;
        }
        case FillMethod::Radial360:
            if (_fillAmount <= 0) return;
            // A full pie covers the whole rectangle, so it is drawn like an unfilled image,
            // without the fill material.
            if (_fillAmount < 1) {
                // The material is refilled on each partial draw, so the setters need not touch it.
                // It is a member because the draw item is given its address: a local would be gone
                // once this method returns, and sharing one between images would mix their fills.
                _fillMaterial.SetColor(color);
                _fillMaterial.SetMainTexture(_texture);
                _fillMaterial.SetFloat(Ids().amount, _fillAmount);
                _fillMaterial.SetFloat(Ids().origin, float(int(_fillOrigin)));
                _fillMaterial.SetFloat(Ids().clockwise, _fillClockwise ? 1.0f : 0.0f);
                material = &_fillMaterial;
            }
            break;
    }
    EmitQuad(ctx, GetTransform(), rect, uv, color, _texture, material, Id());
}

}  // namespace eng
