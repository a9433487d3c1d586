// Text placed in the world (a bubble's value, a praise text): a string, a colour, a line
// height in world units (scaled by the transform) and an alignment about its position.
// The backend lays it out with the game's font; the draw list carries it as one item.
#pragma once

#include <string>
#include <string_view>

#include "engine/math/Rgba.h"
#include "engine/render/DrawList.h"
#include "engine/render/Drawable.h"

namespace eng {

class TextLabel : public Drawable {
public:
    TextLabel() = default;
    explicit TextLabel(std::string text, float size = 1.0f) : _text(std::move(text)), _size(size) {}

    const std::string& Text() const { return _text; }
    void SetText(std::string_view text) { _text.assign(text); }
    Rgba Color() const { return _color; }
    void SetColor(const Rgba& c) { _color = c; }
    // Line height in local units.
    float Size() const { return _size; }
    void SetSize(float size) { _size = size; }
    TextAlign Alignment() const { return _align; }
    void SetAlignment(TextAlign align) { _align = align; }
    // A contour of `width` local units around the glyphs (width 0: none); it fades with the text.
    void SetOutline(const Rgba& color, float width);
    Rgba OutlineColor() const { return _outline; }
    float OutlineWidth() const { return _outlineWidth; }

    void CollectDraw(DrawList& out) override;

private:
    std::string _text;
    Rgba _color = Rgba::White();
    float _size = 1.0f;
    TextAlign _align = TextAlign::Center;
    Rgba _outline{0, 0, 0, 0};
    float _outlineWidth = 0;
};

}  // namespace eng
