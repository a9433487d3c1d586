// The standard button: callback lists for pointer down, up, enter, exit (leave) and click, an
// interactable switch, and a tint of its graphic for the pressed and disabled looks. A
// button always stops pointers over its rectangle, with or without an image. While not
// interactable it runs no callbacks; turning it off, disabling or deactivating it mid-press
// drops the press, so the release that follows clicks nothing.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Rgba.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/UiTypes.h"

namespace eng {

class UiGraphic;
class UiRect;

class Button : public Component, public PointerHandler {
public:
    CallbackList& OnClick() { return _onClick; }
    CallbackList& OnDown() { return _onDown; }
    CallbackList& OnUp() { return _onUp; }
    CallbackList& OnEnter() { return _onEnter; }
    CallbackList& OnExit() { return _onExit; }

    bool Interactable() const { return _interactable; }
    void SetInteractable(bool on);
    // A finger went down on it and is over it now.
    bool IsPressed() const { return _pressed && _inside; }

    // The graphic that shows the state (the one on this object unless set); tints multiply its
    // colour.
    void SetTarget(UiGraphic* graphic);
    void SetTints(const Rgba& normal, const Rgba& pressed, const Rgba& disabled);

    // Runs the click callbacks as a tap would (for the bot and for keys); false when not
    // interactable or not active.
    bool Click();

    UiRect& Rect() const;

    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnPointerEnter(const PointerEvent& e) override;
    void OnPointerExit(const PointerEvent& e) override;
    void OnPointerClick(const PointerEvent& e) override;

    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    void UpdateTint();
    UiGraphic* Target() const;

    CallbackList _onClick, _onDown, _onUp, _onEnter, _onExit;
    bool _interactable = true;
    bool _pressed = false;
    bool _armed = false;  // pressed while interactable; the click may follow
    bool _inside = false;
    Ref<UiGraphic> _target;
    bool _targetSet = false;
    Rgba _normal = Rgba::White();
    Rgba _pressedTint{0.8f, 0.8f, 0.8f, 1};
    Rgba _disabledTint{0.8f, 0.8f, 0.8f, 0.5f};
};

}  // namespace eng
