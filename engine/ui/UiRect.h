// The layout rectangle of an interface element: anchors in its parent's rectangle, a pivot,
// a position of the pivot relative to the anchors, and a size delta, the same units as the
// canvas (reference pixels). From these and the parent's rectangle it computes its own.
//
// The element's Transform is kept in step: its local position is the pivot's place in the
// parent's rectangle (relative to the parent's pivot), so the transform's world position is
// the pivot in screen pixels, and world points of the element are screen pixels. The layout
// owns the local position's x and y; local scale and rotation stay the user's (buttons scale
// on press, tweens pulse, popups turn) and act about the pivot. To move an element, set its
// anchored position (the animator's position keys do).
//
// The parent rectangle is that of the parent object's UiRect; an element under an object
// without one lays out in a zero-size rectangle at that object's origin.
#pragma once

#include <array>
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Quat.h"
#include "engine/math/Vec3.h"
#include "engine/ui/UiTypes.h"

namespace eng {

class Canvas;

class UiRect : public Component {
public:
    UiRect();

    Vec2 AnchorMin() const { return _anchorMin; }
    Vec2 AnchorMax() const { return _anchorMax; }
    void SetAnchorMin(Vec2 a);
    void SetAnchorMax(Vec2 a);
    void SetAnchors(Vec2 min, Vec2 max);
    Vec2 Pivot() const { return _pivot; }
    void SetPivot(Vec2 p);
    // The pivot's offset from the anchors' reference point (the anchors' box at the pivot's
    // fraction), in canvas units.
    Vec2 AnchoredPosition() const { return _anchoredPosition; }
    void SetAnchoredPosition(Vec2 p);
    // The size beyond the anchors' box (the full size when both anchors meet).
    Vec2 SizeDelta() const { return _sizeDelta; }
    void SetSizeDelta(Vec2 d);

    // Sets the size delta so that the rectangle has `size` in its current parent.
    void SetSize(Vec2 size);
    // Lower-left and upper-right corners as offsets from their anchors.
    void SetOffsets(Vec2 offsetMin, Vec2 offsetMax);
    // Fills the parent, inset by `margin` on every side.
    void Stretch(float margin = 0);

    // Opacity of this element and everything below it (multiplied down the tree).
    float Alpha() const { return _alpha; }
    void SetAlpha(float a);
    // Row layouts leave an element with this set alone.
    bool IgnoreLayout() const { return _ignoreLayout; }
    void SetIgnoreLayout(bool ignore) { _ignoreLayout = ignore; }

    // Results, in canvas units. The local rectangle is relative to the element's own pivot.
    Vec2 Size() const;
    UiBox LocalRect() const;
    UiBox ParentRect() const;
    Vec2 PivotInParent() const;

    // In screen pixels, with every scale and rotation up the tree applied.
    // Corners: bottom left, top left, top right, bottom right.
    std::array<Vec2, 4> ScreenCorners() const;
    UiBox ScreenBounds() const;
    Vec2 ScreenPosition() const;
    // The screen point in local units about the pivot; false when the element is scaled to
    // nothing along an axis (it then covers no point).
    bool ScreenToLocal(Vec2 screen, Vec2& local) const;
    bool ContainsScreenPoint(Vec2 screen) const;

    // Where the element lies on the screen, taken once: the same answers as the queries
    // above for as long as nothing up the tree moves, without walking the tree per point.
    struct ScreenArea {
        Vec3 position;
        Quat inverseRotation;
        Vec3 scale;
        UiBox rect;    // local, about the pivot
        UiBox bounds;  // on the screen (ScreenBounds)

        bool ToLocal(Vec2 screen, Vec2& local) const;
        bool Contains(Vec2 screen) const;
    };
    ScreenArea Area() const;

    // The canvas this element belongs to (itself, or the nearest above it), or null.
    Canvas* GetCanvas() const;
    // Writes the local position to the transform; the layout pass calls it top-down.
    void Apply();

    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    friend class Canvas;
    void Reshaped();
    // The rect of the parent object, found once per parent while no rect has been made since.
    const UiRect* ParentUiRect() const;

    Vec2 _anchorMin{0.5f, 0.5f};
    Vec2 _anchorMax{0.5f, 0.5f};
    Vec2 _pivot{0.5f, 0.5f};
    Vec2 _anchoredPosition{0, 0};
    Vec2 _sizeDelta{100, 100};
    float _alpha = 1;
    bool _ignoreLayout = false;
    Canvas* _drivenBy = nullptr;  // the canvas on this object sizes it to the screen
    // Every new rect counts here, since it may be the first one of some element's parent.
    static inline uint64_t s_made = 0;
    mutable const Transform* _parentFor = nullptr;
    mutable uint64_t _parentMade = 0;
    mutable Ref<UiRect> _parentRect;
    mutable bool _parentHasRect = false;
};

}  // namespace eng
