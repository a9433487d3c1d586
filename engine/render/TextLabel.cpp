// World text draw items.
#include "engine/render/TextLabel.h"

#include <cmath>

#include "engine/core/Transform.h"

namespace eng {

// Turns a label's string and style into one text item per draw list, adding nothing when the
// string is empty or the colour has no alpha. A NaN, infinite or negative outline width is stored
// as 0, which the collector reads as no outline.
void TextLabel::SetOutline(const Rgba& color, float width) {
    _outline = color;
    _outlineWidth = std::isfinite(width) && width > 0 ? width : 0;
}

void TextLabel::CollectDraw(DrawList& out) {
    if (_text.empty() || _color.a <= 0) return;
    const Transform& t = GetTransform();
    DrawItem item;
    item.kind = DrawKind::Text;
    item.align = _align;
    item.layer = SortingLayer();
    item.order = SortingOrder();
    item.position = t.Position();
    item.z = item.position.z;
    // Text has no known width here, so only the height is set: size 0.5 under a y scale of -2
    // gives 1.
    item.size = {0, std::fabs(_size * t.LossyScale().y)};
    item.rotation = t.Rotation().AngleZ();
    item.color = _color;
    if (_outlineWidth > 0 && _outline.a > 0) {
        item.outline = _outline;
        item.outlineWidth = _outlineWidth * std::fabs(t.LossyScale().y);
    }
    item.source = Id();
    DrawItem& added = out.Add(item);
    out.SetText(added, _text);
}

}  // namespace eng
