// korvo::BasePopup: the base of every popup window. A popup object is made from its template
// by the popup queue (Popups), filled from a payload, slid in and out by the animator states
// "IN" and "OUT", and reports its close back to the queue so the next popup can appear. A
// popup without an animator shows and hides at once.
//
// The queue watches each shown popup once a frame (CheckForAnimator); a slide is complete when
// the state's normalised time has reached 1 at the second check or later, so one frame of
// a state that starts at its end is never taken for the end of the slide.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Animator.h"
#include "game/framework/Callback.h"
#include "game/ui/PopupTask.h"

namespace korvo {

class BasePopup : public eng::Component {
public:
    using BasePayload = BasePopupPayload;

    static constexpr const char* IN_STATE = "IN";
    static constexpr const char* OUT_STATE = "OUT";

    // Requests this popup from the queue.
    void AddToQueue(PopupPriority priority, bool autoDismiss, std::shared_ptr<BasePayload> payload);

    // Called by the queue: takes the request's completion actions, shows and fills the popup.
    void ShowNow(std::shared_ptr<PopupTask> popupTask);
    void hide();
    // Closes for good: the slide-out runs the completion actions without advancing the queue.
    void AutoDismiss();
    // Slides out without running the completion actions; `hideCallback` runs when it is out.
    void HideSilently(Korvo::Callback hideCallback);
    virtual void dismissByBackButton();

    virtual void slide(bool slideOut);
    virtual void slideInComplete() { _animating = false; }
    void slideOutComplete();
    void CheckForAnimator();

    bool IsVisible() const;
    bool animating() const { return _animating; }
    // A slide-out is under way that will close the request normally.
    bool IsClosing() const { return _animating && _slidingOut && !_silentHide && !_autoDismissed; }
    float animNormalisedTime() const { return _animNormalisedTime; }
    int checkCounter() const { return _counter; }

protected:
    std::shared_ptr<PopupTask> CreatePopupTask(ClassId type, PopupPriority priority, bool autoDismiss,
                                               std::shared_ptr<BasePayload> payload);
    // Fills the popup from the task's payload; true lets it slide in.
    virtual bool OnDisplay(const PopupTask& popupTask) = 0;
    void ResetOnComplete() { onComplete.clear(); }
    void AddOnComplete(Korvo::Callback cb) {
        if (cb) onComplete.push_back(std::move(cb));
    }
    void RemoveAllOnComplete() { onComplete.clear(); }

    bool allowToDismissByBackButton = true;

private:
    void RunOnComplete();

    eng::Ref<eng::Animator> anim;
    bool _animating = false;
    bool _silentHide = false;
    bool _autoDismissed = false;
    bool _slidingOut = false;
    std::vector<Korvo::Callback> onComplete;
    Korvo::Callback onHideComplete;
    int32_t _counter = 0;
    float _animNormalisedTime = 0;
};

}  // namespace korvo
