// Label layout and glyph draw items.
#include "engine/ui/Label.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/ui/UiSystem.h"

namespace eng {

// Equal text returns before the flag is set, so a caller may pass the same string every frame
// without forcing a new layout. A real change only marks the label; the next Refresh does the
// work.
void Label::SetText(std::string_view text) {
    if (_text == text) return;
    _text.assign(text);
    _dirty = true;
}

void Label::SetStyle(FontStyle style) {
    if (_style != style) _dirty = true;
    _style = style;
}

void Label::SetSize(float size) {
    // The negated comparison also rejects NaN, which `size <= 0` would let through.
    if (!(size > 0) || !std::isfinite(size) || size == _size) return;
    _size = size;
    _dirty = true;
}

void Label::SetAlignment(UiAlign align) {
    if (_align != align) _dirty = true;
    _align = align;
}

void Label::SetWrap(bool wrap) {
    if (_wrap != wrap) _dirty = true;
    _wrap = wrap;
}

void Label::SetShrinkToFit(bool shrink) {
    if (_shrinkToFit != shrink) _dirty = true;
    _shrinkToFit = shrink;
}

float Label::DrawnSize() {
    Refresh();
    return _drawnSize;
}

void Label::SetLineSpacing(float spacing) {
    if (!(spacing > 0) || !std::isfinite(spacing) || spacing == _lineSpacing) return;
    _lineSpacing = spacing;
    _dirty = true;
}

// A new colour forces a layout only when it switches the outline on or off, since the colour
// itself is read when drawing.
void Label::SetOutline(const Rgba& color, float width) {
    const bool was = Outlined();
    const float before = _outlineWidth;
    _outlineColor = color;
    _outlineWidth = std::isfinite(width) && width > 0 ? width : 0;
    // The glyphs' atlas and their quads' size depend on it.
    if (Outlined() != was || (Outlined() && _outlineWidth != before)) _dirty = true;
}

// No layout is marked stale: CollectDraws reads both values afresh and reuses the same quads.
void Label::SetShadow(const Rgba& color, Vec2 offset) {
    _shadowColor = color;
    _shadowOffset = offset;
}

Vec2 Label::PreferredSize() const {
    float maxWidth = _wrap ? Rect().LocalRect().Width() : 0;
    Vec2 m = GetFont().Measure(_text, _size, maxWidth);
    if (_lineSpacing != 1 && m.y > 0) {
        float lh = GetFont().LineHeight(_size);
        // Spacing stretches only the gaps between lines, not the first line: a 30-high block with
        // line height 10 and spacing 1.5 gives (30 - 10) * 1.5 + 10 = 40.
        m.y = (m.y - lh) * _lineSpacing + lh;
    }
    return m;
}

void Label::Refresh() {
    const UiBox rect = Rect().LocalRect();
    // Rasterise for the pixels the text covers on screen (the canvas's scale included).
    float rasterScale = std::fabs(GetTransform().LossyScale().y);
    // A zero, tiny or non-finite scale falls back to 1, so the bucket choice below gets a usable
    // pixel size.
    if (!(rasterScale > 1e-6f) || !std::isfinite(rasterScale)) rasterScale = 1;
    Font& font = GetFont();
    // This must come before the bucket is chosen, which depends on the drawn size.
    if (_dirty || rect.Width() != _laidWidth) {
        _drawnSize = _size;
        if (_shrinkToFit && !_wrap && rect.Width() > 0) {
            const float width = font.Measure(_text, _size, 0).x;
            // Width grows in proportion to size, so text 200 wide at size 36 in a rectangle 100
            // wide is drawn at 18.
            if (width > rect.Width()) _drawnSize = _size * rect.Width() / width;
        }
    }
    const int bucket = Font::BucketFor(_drawnSize * rasterScale);
    // Text laid out elsewhere can grow a shared atlas and move these uvs, so the generation is
    // compared on every call.
    const bool stale = _block.atlas && _block.atlas->Generation() != _laidGeneration;
    if (_dirty || stale || bucket != _laidBucket || rect.Width() != _laidWidth) {
        TextLayoutOptions options;
        options.maxWidth = _wrap ? std::max(rect.Width(), 0.0f) : 0;
        Vec2 fraction = AlignFraction(_align);
        options.align = fraction.x == 0   ? TextAlign::Left
                        : fraction.x == 1 ? TextAlign::Right
                                          : TextAlign::Center;
        options.alignWidth = rect.Width();
        options.lineSpacing = _lineSpacing;
        options.rasterScale = rasterScale;
        options.outline = Outlined() ? _outlineWidth : 0;
        _block = font.Layout(_text, _drawnSize, _quads, options);
        _laidGeneration = _block.atlas ? _block.atlas->Generation() : 0;
        _laidBucket = bucket;
        _laidWidth = rect.Width();
        _dirty = false;
    }
    // The block's top within the rectangle, by the vertical alignment.
    const float fy = AlignFraction(_align).y;
    // Set on every call, outside the cache, so a change of the rectangle's height or position
    // needs no new layout. With y up, a 20-high block centred in a 100-high rectangle has its top
    // at 20 + 80 * 0.5 = 60 above the bottom.
    _origin = {rect.min.x, rect.min.y + _block.size.y + (rect.Height() - _block.size.y) * fy};
}

std::span<const GlyphQuad> Label::Glyphs() {
    Refresh();
    return _quads;
}

Vec2 Label::BlockOrigin() {
    Refresh();
    return _origin;
}

const TextBlock& Label::Block() {
    Refresh();
    return _block;
}

void Label::PrepareDraw() {
    if (!_text.empty()) Refresh();
}

void Label::CollectDraws(const UiDrawContext& ctx) {
    if (_text.empty()) return;
    // Refresh can rasterise glyphs or grow the atlas, so it comes before the texture is requested.
    Refresh();
    if (!_block.atlas || _quads.empty()) return;
    const TextureId texture = ctx.system.AtlasTexture(*_block.atlas);
    const Transform& t = GetTransform();
    const uint64_t source = Id();
    // Glyphs with distance fields are drawn with an outline, clear for the shadow.
    const bool outlined = _block.atlas->HasDistance();
    const float outlinePixels = _outlineWidth * std::fabs(t.LossyScale().y);
    auto pass = [&](Vec2 offset, Rgba color, Rgba outline) {
        // A clear fill with a visible outline is still drawn; only a pass with both clear is
        // skipped.
        if (color.a <= 0 && outline.a <= 0) return;
        for (const GlyphQuad& q : _quads) {
            UiBox local{q.min + _origin + offset, q.max + _origin + offset};
            // The floor keeps the width above zero for atlases with distance fields even at zero
            // scale; zero is passed only for plain coverage atlases.
            EmitQuad(ctx, t, local, {q.uvMin, q.uvMax}, color, texture, nullptr, source, outline,
                     outlined ? std::max(outlinePixels, 1e-6f) : 0);
        }
    };
    // The shadow is emitted first so that the text lies over it.
    if (_shadowColor.a > 0) {
        Rgba c = _shadowColor * Tint();
        c.a *= ctx.alpha;
        pass(_shadowOffset, c, Rgba::Clear());
    }
    Rgba outline = Rgba::Clear();
    if (outlined) {
        outline = _outlineColor * Tint();
        outline.a *= ctx.alpha;
    }
    pass({0, 0}, DrawColor(ctx.alpha), outline);
}

}  // namespace eng
