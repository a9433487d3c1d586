// korvo::UIButton: the press-and-release button. It swaps between an up and a down picture,
// shrinks while pressed and springs back over a short release animation, plays the interface
// sounds through the sound manager, and runs onClick at release or at the end of the release
// animation. A shared record of the last touch keeps two buttons from firing for one quick
// tap: a click counts when its button opened the current burst of touches, or when the record
// is quiet (nothing held, the last press 0.2 s or more ago). The record is kept by the world
// whose clock its times are on, so that a new world (the next run in one process) starts it
// quiet, as the program's start does.
//
// Needs a UiImage on its object (what the pointer hits). Times are unscaled: the game pauses
// with time scale 0 around its screens and popups, and buttons must still answer then.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Vec3.h"
#include "engine/render/Texture.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiTypes.h"
#include "game/audio/SoundClipId.h"

namespace korvo {

class UIButton : public eng::Component, public eng::PointerHandler {
public:
    // Length of the release animation, seconds.
    static constexpr float TIME_LIMIT = 0.1f;
    static constexpr float DOWN_SCALE = 0.95f;
    // How long after a press the touch record counts as busy, seconds.
    static constexpr float TOUCH_GUARD = 0.2f;

    // Editor-set. An empty picture keeps the current one.
    eng::TextureId imageUP;
    eng::TextureId imageDown;
    bool invokeOnlyOnRelease = false;
    eng::CallbackList onClick;
    bool checkLastTouchTime = true;
    bool animateScale = true;
    bool playSounds = true;

    // State.
    eng::Ref<eng::UiImage> img;
    bool pointerInside = false;
    float timer = 0;
    eng::Vec3 initialScale{1, 1, 1};

    // The shared touch record.
    static bool TouchInUse();
    static float getTimeSinceLastUITouch();
    static void ResetTouch();
    static void resetLastTouch();
    static float ease(float start, float end, float value) { return start + (end - start) * value * value; }
    static float lastTouchTime();
    static UIButton* AnyButtonPressed();
    static UIButton* lastTouchButton();

    void ExecuteClick();
    void resetImage();

    void OnPointerDown(const eng::PointerEvent& e) override;
    void OnPointerUp(const eng::PointerEvent& e) override;
    void OnPointerExit(const eng::PointerEvent& e) override;
    void OnPointerClick(const eng::PointerEvent& e) override;

    void OnStarted() override { extractImage(); }
    void OnUpdate() override;
    void OnDisabled() override { releaseOrDisable(); }

private:
    static float Now();
    void setTouchTime();
    void extractImage();
    void releaseOrDisable();
    void PlayUISound(SoundClipId id, bool needsPlaySounds);
    struct TouchRecord;
    static TouchRecord& Record();
};

}  // namespace korvo
