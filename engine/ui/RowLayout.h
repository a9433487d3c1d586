// Arranges the active children of an element in a row, left to right: padding inside the
// element (negative padding lets the row reach past its edges), spacing between children,
// the row's alignment in the free space, and whether it sets the children's widths and
// heights and hands them the spare room.
//
// Widths: with controlWidth and expandWidth the row's free width is shared equally; with
// controlWidth alone a child gets its preferred width (a label's text width, otherwise its
// own); without controlWidth a child keeps its width, and expandWidth widens the slots it
// sits in. Heights likewise, against the padded height. Children are anchored at the
// element's top left and placed by their pivots. The row is arranged in every layout pass
// while the component is enabled; when disabled the children keep their last places.
// Children whose UiRect ignores layout are left alone.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/UiTypes.h"

namespace eng {

class UiRect;

struct UiPadding {
    float left = 0, right = 0, top = 0, bottom = 0;
};

class RowLayout : public Component {
public:
    UiPadding Padding() const { return _padding; }
    void SetPadding(const UiPadding& p);
    float Spacing() const { return _spacing; }
    void SetSpacing(float s);
    UiAlign ChildAlignment() const { return _align; }
    void SetChildAlignment(UiAlign a);
    bool ControlWidth() const { return _controlWidth; }
    bool ControlHeight() const { return _controlHeight; }
    void SetControlChildSize(bool width, bool height);
    bool ExpandWidth() const { return _expandWidth; }
    bool ExpandHeight() const { return _expandHeight; }
    void SetChildForceExpand(bool width, bool height);

    // Places the children now (the layout pass calls it).
    void Arrange();

    void OnEnabled() override;
    void OnDisabled() override;

private:
    UiPadding _padding;
    float _spacing = 0;
    UiAlign _align = UiAlign::TopLeft;
    bool _controlWidth = false, _controlHeight = false;
    bool _expandWidth = true, _expandHeight = true;
    std::vector<UiRect*> _children;  // scratch, reused
    std::vector<float> _widths;
};

}  // namespace eng
