// Pointer events of the interface. A component that also derives from PointerHandler hears
// the events of the pointers (fingers, the mouse) that hit its object or an element below it
// that stops pointers and has no handler of its own. Only the topmost hit is considered.
//
// One press, in order: enter and down when the finger goes down on it; exit when the finger
// slides off and enter when it comes back; at release, up to the pressed element, then click
// if the release is over the element that was pressed, then exit. Handlers on inactive or
// disabled components are skipped.
#pragma once

#include "engine/math/Vec2.h"

namespace eng {

struct PointerEvent {
    int fingerId = 0;
    Vec2 position;       // screen pixels, now
    Vec2 pressPosition;  // where the finger went down
};

class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    virtual void OnPointerEnter(const PointerEvent&) {}
    virtual void OnPointerExit(const PointerEvent&) {}
    virtual void OnPointerClick(const PointerEvent&) {}
};

}  // namespace eng
