// The popup base: requests, showing, the IN and OUT slides and the report back to the queue.
#include "game/ui/BasePopup.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "game/ui/Popups.h"

namespace korvo {

void BasePopup::AddToQueue(PopupPriority priority, bool autoDismiss, std::shared_ptr<BasePayload> payload) {
    auto task = CreatePopupTask(ClassId::OfObject(*this), priority, autoDismiss, std::move(payload));
    if (Popups* queue = Popups::instance()) queue->Enqueue(std::move(task), *this);
}

std::shared_ptr<PopupTask> BasePopup::CreatePopupTask(ClassId type, PopupPriority priority, bool autoDismiss,
                                                      std::shared_ptr<BasePayload> payload) {
    if (!payload) {
        eng::Log::Error("Popup request for " + type.FullName() + " without a payload; showing it empty");
        payload = std::make_shared<BasePayload>();
    }
    auto task = std::make_shared<PopupTask>(type, priority, autoDismiss, payload);
    if (payload->OnComplete) task->CompletionActions.push_back(payload->OnComplete);
    return task;
}

void BasePopup::ShowNow(std::shared_ptr<PopupTask> popupTask) {
    if (!popupTask) return;
    if (_autoDismissed) {
        // An auto-dismissed request was still sliding out on this object: it is closed now,
        // so its completion actions run before the new request takes the popup over.
        _autoDismissed = false;
        RunOnComplete();
    }
    onComplete.clear();
    for (const Korvo::Callback& cb : popupTask->CompletionActions)
        if (cb) onComplete.push_back(cb);
    Owner().SetActive(true);
    _silentHide = false;
    if (Popups* queue = Popups::instance()) queue->SetLastShown(*this);
    if (OnDisplay(*popupTask)) slide(false);
}

bool BasePopup::IsVisible() const {
    return Owner().ActiveSelf();
}

void BasePopup::hide() {
    if (IsVisible()) slide(true);
}

void BasePopup::AutoDismiss() {
    // A hidden popup starts no slide-out, so a flag set now would only mislabel its next close.
    if (!IsVisible()) return;
    _autoDismissed = true;
    hide();
}

void BasePopup::HideSilently(Korvo::Callback hideCallback) {
    onComplete.clear();
    _silentHide = true;
    onHideComplete = std::move(hideCallback);
    hide();
}

void BasePopup::dismissByBackButton() {
    if (allowToDismissByBackButton) hide();
}

void BasePopup::slide(bool slideOut) {
    if (!anim) anim = Owner().GetComponent<eng::Animator>();
    eng::Animator* a = anim.Get();
    if (!a) {
        if (slideOut)
            slideOutComplete();
        else
            slideInComplete();
        return;
    }
    float start = 0;
    if (_animating) {
        if (_slidingOut == slideOut) return;
        // Start where the interrupted slide would mirror to, so the popup does not jump.
        start = 1 - std::min(1.0f, _animNormalisedTime);
    }
    _slidingOut = slideOut;
    _animating = true;
    a->Play(slideOut ? OUT_STATE : IN_STATE, start);
    _counter = 0;
}

void BasePopup::CheckForAnimator() {
    eng::Animator* a = anim.Get();
    if (!_animating || !IsVisible() || !a) return;
    const float t = a->NormalizedTime();
    ++_counter;
    _animNormalisedTime = t;
    if (t >= 1.0f && _counter >= 2) {
        if (_slidingOut)
            slideOutComplete();
        else
            slideInComplete();
    }
}

void BasePopup::RunOnComplete() {
    // A completion action may show this popup again, which replaces the list while it runs.
    std::vector<Korvo::Callback> actions = onComplete;
    for (const Korvo::Callback& cb : actions)
        if (cb) cb();
}

void BasePopup::slideOutComplete() {
    _animating = false;
    Owner().SetActive(false);
    if (_silentHide) {
        _silentHide = false;
        Korvo::Callback cb = std::move(onHideComplete);
        onHideComplete = nullptr;
        if (cb) cb();
        return;
    }
    if (!_autoDismissed) {
        std::vector<Korvo::Callback> actions = onComplete;
        Korvo::Callback runActions = [actions] {
            for (const Korvo::Callback& cb : actions)
                if (cb) cb();
        };
        if (Popups* queue = Popups::instance())
            queue->ShowNext(runActions);
        else
            runActions();
        return;
    }
    _autoDismissed = false;
    RunOnComplete();
}

}  // namespace korvo
