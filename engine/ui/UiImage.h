// An interface image: a colour, an optional texture from the world's TextureLibrary, a fill
// (horizontal, vertical or radial) and an optional fit to the texture's aspect. By default
// pointers stop at it.
//
// Linear fills are drawn as the cut rectangle. A partial radial fill is drawn as the whole
// rectangle with the fill in its material: "_FillAmount" (0..1), "_FillOrigin" (FillOrigin
// as a number) and "_FillClockwise" (0 or 1); the renderer shows only the pie that
// RadialFillPolygon describes, measured in the quad's own coordinates.
#pragma once

#include <string_view>

#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/ui/UiFill.h"
#include "engine/ui/UiGraphic.h"

namespace eng {

class UiImage : public UiGraphic {
public:
    UiImage() : UiGraphic(true) {}
    explicit UiImage(const Rgba& color) : UiGraphic(true) { SetColor(color); }

    TextureId Texture() const { return _texture; }
    void SetTexture(TextureId texture) { _texture = texture; }
    // By name in the world's TextureLibrary (its stand-in picture when the name is unknown).
    void SetTexture(std::string_view name);

    FillMethod Fill() const { return _fillMethod; }
    void SetFill(FillMethod method) { _fillMethod = method; }
    float FillAmount() const { return _fillAmount; }
    // Clamped to 0..1; a value that is not a number counts as 0.
    void SetFillAmount(float amount);
    FillOrigin Origin() const { return _fillOrigin; }
    void SetFillOrigin(FillOrigin origin) { _fillOrigin = origin; }
    bool FillClockwise() const { return _fillClockwise; }
    void SetFillClockwise(bool clockwise) { _fillClockwise = clockwise; }
    bool PreserveAspect() const { return _preserveAspect; }
    void SetPreserveAspect(bool on) { _preserveAspect = on; }

    // The rectangle the image covers, about the pivot, after the aspect fit (before the fill).
    UiBox DrawRect() const;

    void CollectDraws(const UiDrawContext& ctx) override;

private:
    TextureId _texture;
    FillMethod _fillMethod = FillMethod::None;
    FillOrigin _fillOrigin = FillOrigin::Left;
    float _fillAmount = 1;
    bool _fillClockwise = true;
    bool _preserveAspect = false;
    Material _fillMaterial;
};

}  // namespace eng
