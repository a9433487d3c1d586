// Row arrangement.
#include "engine/ui/RowLayout.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"

namespace eng {

namespace {

// Lays children side by side and writes the outcome into their UiRects. The setters and the enable
// hooks store values and mark the layout dirty; the placing itself happens in Arrange. That takes
// two loops, because where the row starts depends on the sum of the widths: the first loop fills
// _widths in step with _children, the second moves x from slot to slot and sets anchors, size and
// position. Preferred supplies a size where the row controls a child's size without expanding it.
Vec2 Preferred(UiRect& child) {
    if (Label* label = child.Owner().GetComponent<Label>(); label && label->ActiveAndEnabled())
        return label->PreferredSize();
    return child.Size();
}

}  // namespace

// While enabled the row is arranged in every pass anyway; a disabled one keeps its places.
void RowLayout::SetPadding(const UiPadding& p) {
    _padding = p;
    MarkLayoutDirty(*this);
}

void RowLayout::SetSpacing(float s) {
    _spacing = s;
    MarkLayoutDirty(*this);
}

void RowLayout::SetChildAlignment(UiAlign a) {
    _align = a;
    MarkLayoutDirty(*this);
}

void RowLayout::SetControlChildSize(bool width, bool height) {
    _controlWidth = width;
    _controlHeight = height;
    MarkLayoutDirty(*this);
}

void RowLayout::SetChildForceExpand(bool width, bool height) {
    _expandWidth = width;
    _expandHeight = height;
    MarkLayoutDirty(*this);
}

void RowLayout::OnEnabled() {
    MarkLayoutDirty(*this);
}

void RowLayout::OnDisabled() {
    MarkLayoutDirty(*this);
}

void RowLayout::Arrange() {
    UiRect* self = Owner().GetComponent<UiRect>();
    if (!self) return;
    _children.clear();
    for (Transform* c : GetTransform().Children()) {
        // A child whose destruction is pending can still hang in the tree, so it is skipped here
        // and takes up no slot.
        if (!c->Owner().ActiveInHierarchy() || c->Owner().IsDestroyPending()) continue;
        UiRect* r = c->Owner().GetComponent<UiRect>();
        if (r && !r->IgnoreLayout()) _children.push_back(r);
    }
    // From here on n is at least 1, which the divisions by n rely on.
    if (_children.empty()) return;

    const UiBox box = self->LocalRect();
    const float n = float(_children.size());
    const float innerWidth = box.Width() - _padding.left - _padding.right;
    const float innerHeight = box.Height() - _padding.top - _padding.bottom;
    // Room for the children once the gaps are taken out. An inner width of 280 with three children
    // and spacing 5 leaves 270, so 90 each when expanding. It turns negative when the gaps do not
    // fit, hence the clamp below.
    const float free = innerWidth - _spacing * (n - 1);
    const Vec2 fraction = AlignFraction(_align);

    _widths.clear();
    float total = 0;
    for (UiRect* c : _children) {
        float w = _controlWidth ? (_expandWidth ? std::max(free, 0.0f) / n : Preferred(*c).x) : c->Size().x;
        _widths.push_back(w);
        total += w;
    }
    // Spare width goes to the slots when expanding children that keep their own widths.
    const float slotExtra = !_controlWidth && _expandWidth && free > total ? (free - total) / n : 0;
    const float used = total + slotExtra * n + _spacing * (n - 1);
    float x = _padding.left + (innerWidth - used) * fraction.x;

    for (size_t i = 0; i < _children.size(); ++i) {
        UiRect* c = _children[i];
        const float w = _widths[i];
        const float slot = w + slotExtra;
        float h = c->Size().y;
        if (_controlHeight) h = _expandHeight ? std::max(innerHeight, 0.0f) : Preferred(*c).y;
        // The alignment also places a child inside its widened slot. Two children of 60 in a row
        // of 200, centred and without gaps, get slots of 100 and start at 20 and 120.
        const float left = x + (slot - w) * fraction.x;
        const float top = _padding.top + (innerHeight - h) * (1 - fraction.y);
        const Vec2 pivot = c->Pivot();
        c->SetAnchors({0, 1}, {0, 1});
        c->SetSizeDelta({w, h});
        // top counts downwards from the upper edge while y grows upwards, hence the minus sign.
        // With top 10, height 40 and a pivot of 0.5, y is -30.
        c->SetAnchoredPosition({left + w * pivot.x, -(top + h * (1 - pivot.y))});
        x += slot + _spacing;
    }
}

}  // namespace eng
