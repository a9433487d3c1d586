// World text draw items.
#include "engine/render/TextLabel.h"

#include <cmath>

#include "engine/core/Transform.h"

namespace eng {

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
    item.size = {0, std::fabs(_size * t.LossyScale().y)};
    item.rotation = t.Rotation().AngleZ();
    item.color = _color;
    item.source = Id();
    DrawItem& added = out.Add(item);
    out.SetText(added, _text);
}

}  // namespace eng
