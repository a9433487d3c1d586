// The yes/no popup: its request, its fields and its answer.
#include "game/ui/PopupGenericConfirm.h"

#include "engine/core/Log.h"

namespace korvo {

namespace {
// Carries a yes/no question from the request to its answer. show() packs the texts and both
// callbacks into a payload and queues it, and OnDisplay copies the texts into the labels when the
// popup's turn comes. The button handlers record the choice and hide the popup, after which the
// completion action picks the callback.
void SetText(const eng::Ref<eng::Label>& field, const std::string& text) {
    if (eng::Label* l = field.Get()) l->SetText(text);
}
}  // namespace

void PopupGenericConfirm::show(const std::string& title, const std::string& content,
                               const std::string& yesBtn, const std::string& noBtn,
                               Korvo::Callback yesCallback, Korvo::Callback noCallback) {
    auto payload = std::make_shared<Payload>();
    payload->title = title;
    payload->content = content;
    payload->yesBtn = yesBtn;
    payload->noBtn = noBtn;
    // The action runs later, so it holds a reference it can test; if that gives null, the answer
    // counts as no.
    eng::Ref<PopupGenericConfirm> self(this);
    // The answer is read when the popup has closed, not when it was asked.
    payload->OnComplete = [self, yesCallback = std::move(yesCallback), noCallback = std::move(noCallback)] {
        PopupGenericConfirm* p = self.Get();
        const Korvo::Callback& cb = p && p->_yesChosen ? yesCallback : noCallback;
        if (cb) cb();
    };
    AddToQueue(PopupPriority::NORMAL, true, std::move(payload));
}

bool PopupGenericConfirm::OnDisplay(const PopupTask& popupTask) {
    // Cleared on each showing, or a yes from an earlier question would answer this one when it is
    // closed without a choice.
    _yesChosen = false;
    const auto* p = dynamic_cast<const Payload*>(popupTask.Payload.get());
    if (!p) {
        eng::Log::Error("PopupGenericConfirm: the request does not carry a confirm payload");
        return false;
    }
    SetText(contentField, p->content);
    SetText(titleField, p->title);
    SetText(yesButtonField, p->yesBtn);
    SetText(noButtonField, p->noBtn);
    return true;
}

void PopupGenericConfirm::onConfirmYes() {
    // Set before hide(), because closing runs the action that reads it, and without an animator
    // the popup closes at once.
    _yesChosen = true;
    hide();
}

void PopupGenericConfirm::onConfirmNo() {
    _yesChosen = false;
    hide();
}

}  // namespace korvo
