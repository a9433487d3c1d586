// Button state and callbacks.
#include "engine/ui/Button.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/UiGraphic.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"

namespace eng {

// Turns pointer events into flags, a tint and callbacks. _pressed holds while the pointer is down,
// _inside while it is over the button, and _armed lets one click follow a press. Handlers set the
// flags, then the tint, then run callbacks, so a callback sees the new state. OnPointerUp leaves
// _armed set for the click that comes after it.
void Button::OnCreated() {
    if (!Owner().GetComponent<UiRect>()) Owner().AddComponent<UiRect>();
    UpdateTint();
    MarkInterfaceChanged(*this);
}

// Hit tests read which buttons are enabled.
void Button::OnEnabled() {
    MarkInterfaceChanged(*this);
}

UiRect& Button::Rect() const {
    UiRect* r = Owner().GetComponent<UiRect>();
    return r ? *r : Owner().AddComponent<UiRect>();
}

UiGraphic* Button::Target() const {
    // _targetSet tells an explicit null from no choice: after SetTarget(nullptr) no graphic is
    // tinted, not even the one on this object.
    return _targetSet ? _target.Get() : Owner().GetComponent<UiGraphic>();
}

void Button::SetTarget(UiGraphic* graphic) {
    // The graphic being let go returns to white, or it would keep the last state's tint.
    if (UiGraphic* old = Target(); old && old != graphic) old->SetTint(Rgba::White());
    _target = graphic;
    _targetSet = true;
    UpdateTint();
}

void Button::SetTints(const Rgba& normal, const Rgba& pressed, const Rgba& disabled) {
    _normal = normal;
    _pressedTint = pressed;
    _disabledTint = disabled;
    UpdateTint();
}

void Button::UpdateTint() {
    if (UiGraphic* g = Target())
        g->SetTint(!_interactable ? _disabledTint : IsPressed() ? _pressedTint : _normal);
}

void Button::SetInteractable(bool on) {
    _interactable = on;
    // _inside stays, since the pointer may still be over the button when it is switched on again.
    if (!on) _pressed = _armed = false;
    UpdateTint();
}

void Button::OnDisabled() {
    MarkInterfaceChanged(*this);
    _pressed = _armed = false;
    _inside = false;
    UpdateTint();
}

bool Button::Click() {
    if (!_interactable || !ActiveAndEnabled()) return false;
    _onClick.Invoke();
    return true;
}

void Button::OnPointerDown(const PointerEvent&) {
    if (!_interactable) return;
    _pressed = _armed = true;
    _inside = true;
    UpdateTint();
    _onDown.Invoke();
}

void Button::OnPointerUp(const PointerEvent&) {
    if (!_interactable) return;
    bool wasPressed = _pressed;
    _pressed = false;
    UpdateTint();
    if (wasPressed) _onUp.Invoke();
}

void Button::OnPointerEnter(const PointerEvent&) {
    // Tracked even while not interactable, so the flag is right once the button is switched on.
    _inside = true;
    if (!_interactable) return;
    UpdateTint();
    _onEnter.Invoke();
}

void Button::OnPointerExit(const PointerEvent&) {
    _inside = false;
    if (!_interactable) return;
    UpdateTint();
    _onExit.Invoke();
}

void Button::OnPointerClick(const PointerEvent&) {
    // Only a press this button saw (and did not drop) can click it.
    if (!_interactable || !_armed) return;
    // Cleared before the callbacks, so one press gives at most one click.
    _armed = false;
    _onClick.Invoke();
}

}  // namespace eng
