// The press-and-release button and its shared touch record.
#include "game/ui/UIButton.h"

#include <array>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/audio/SoundManager.h"

namespace korvo {

// Turns pointer events into a pressed look, sounds and a click, while one record per world lets
// buttons see each other's touches. A press notes the touch and shows the down image; a release
// outside restores the button at once, whereas a click starts a timer that OnUpdate runs down
// before restoring it. The click handlers run either at the click itself or when that timer ends,
// depending on invokeOnlyOnRelease. Timing is unscaled, so buttons keep working while the game is
// frozen.
struct UIButton::TouchRecord : eng::WorldSystem {
    static constexpr std::array<eng::Phase, 0> kPhases{};
    TouchRecord() = default;
    explicit TouchRecord(eng::World&) {}
    void RunPhase(eng::World&, eng::Phase) override {}

    float lastTouchTime = 0;
    eng::Ref<UIButton> anyButtonPressed;
    eng::Ref<UIButton> lastTouchButton;
};

UIButton::TouchRecord& UIButton::Record() {
    if (eng::World::HasCurrent()) return eng::World::Current().System<TouchRecord>();
    // Without a world no button can be touched; the queries still answer.
    static TouchRecord none;
    return none;
}

float UIButton::Now() {
    return eng::World::HasCurrent() ? float(eng::Time::UnscaledNow()) : 0.0f;
}

float UIButton::lastTouchTime() {
    return Record().lastTouchTime;
}

UIButton* UIButton::AnyButtonPressed() {
    return Record().anyButtonPressed.Get();
}

UIButton* UIButton::lastTouchButton() {
    return Record().lastTouchButton.Get();
}

// True while a button is held and for TOUCH_GUARD after the latest recorded touch.
bool UIButton::TouchInUse() {
    const TouchRecord& r = Record();
    return r.anyButtonPressed.Get() != nullptr || Now() - r.lastTouchTime < TOUCH_GUARD;
}

float UIButton::getTimeSinceLastUITouch() {
    return Now() - Record().lastTouchTime;
}

// Moves the last touch back to time 0 but keeps lastTouchButton; compare resetLastTouch, which
// forgets the button and starts a new guard period.
void UIButton::ResetTouch() {
    TouchRecord& r = Record();
    r.anyButtonPressed.Reset();
    r.lastTouchTime = 0;
}

void UIButton::resetLastTouch() {
    TouchRecord& r = Record();
    r.lastTouchButton.Reset();
    r.lastTouchTime = Now();
}

void UIButton::setTouchTime() {
    TouchRecord& r = Record();
    // Must run before the time is updated, or the guard would already be active and no button
    // would be recorded. A press within another button's guard period extends it without taking
    // over.
    if (!TouchInUse()) r.lastTouchButton.Reset(this);
    r.lastTouchTime = Now();
}

void UIButton::extractImage() {
    if (img) return;
    img = Owner().GetComponent<eng::UiImage>();
    // The resting scale is taken once, at the first lookup.
    if (eng::UiImage* i = img.Get()) initialScale = i->GetTransform().LocalScale();
}

void UIButton::PlayUISound(SoundClipId id, bool needsPlaySounds) {
    if (needsPlaySounds && !playSounds) return;
    if (!Owner().ActiveInHierarchy()) return;
    if (SoundManager* sm = SoundManager::instance()) sm->playUISound(id, 1);
}

void UIButton::OnPointerDown(const eng::PointerEvent&) {
    setTouchTime();
    // A press during the release animation only counts for the touch record.
    if (timer > 0) return;
    extractImage();
    if (eng::UiImage* i = img.Get()) {
        if (imageDown) i->SetTexture(imageDown);
        if (animateScale) i->GetTransform().SetLocalScale(initialScale * DOWN_SCALE);
    }
    PlayUISound(SoundClipId::BUTTON_DOWN, true);
    pointerInside = true;
    Record().anyButtonPressed.Reset(this);
}

void UIButton::OnPointerExit(const eng::PointerEvent&) {
    pointerInside = false;
}

void UIButton::OnPointerUp(const eng::PointerEvent&) {
    releaseOrDisable();
}

void UIButton::releaseOrDisable() {
    // Released inside, the button keeps its down look until the timer started by OnPointerClick
    // restores it.
    if (!pointerInside) {
        resetImage();
        PlayUISound(SoundClipId::SOUND_BUTTON_OVER, true);
    }
    // Another button's press must survive this release, so only its own entry is cleared.
    if (TouchRecord& r = Record(); r.anyButtonPressed.Get() == this) r.anyButtonPressed.Reset();
}

void UIButton::OnPointerClick(const eng::PointerEvent&) {
    if (invokeOnlyOnRelease) ExecuteClick();
    timer = TIME_LIMIT;
    // The click sound plays whatever playSounds says.
    if (SoundManager* sm = SoundManager::instance()) sm->playUISound(SoundClipId::SOUND_BUTTON_OUT, 1);
}

void UIButton::OnUpdate() {
    if (timer <= 0) return;
    timer -= eng::Time::UnscaledDelta();
    if (timer <= 0) {
        // Restored before the handlers run, and with timer at 0, so a delayed click fires once.
        resetImage();
        if (!invokeOnlyOnRelease) ExecuteClick();
    } else if (animateScale) {
        if (eng::UiImage* i = img.Get()) {
            // Runs from 0 to 1 as the timer falls; with half of TIME_LIMIT left it is 0.5.
            const float p = (TIME_LIMIT - timer) / TIME_LIMIT;
            // From 0.95 to 0.98; resetImage restores the full scale at the end.
            i->GetTransform().SetLocalScale(initialScale * (DOWN_SCALE + ease(0, 0.03f, p)));
        }
    }
}

void UIButton::resetImage() {
    timer = 0;
    // Has to precede the scaling below, because the first lookup is what sets initialScale.
    extractImage();
    if (eng::UiImage* i = img.Get()) {
        if (imageUP) i->SetTexture(imageUP);
        if (animateScale) i->GetTransform().SetLocalScale(initialScale);
    }
}

void UIButton::ExecuteClick() {
    UIButton* opener = lastTouchButton();
    // If A is pressed and B soon after, A stays the recorded button, so a checking B drops its
    // click while the touch is in use.
    if (checkLastTouchTime && opener != this && TouchInUse()) return;
    onClick.Invoke();
}

}  // namespace korvo
