// The message popup: its request and its fields.
#include "game/ui/PopupGenericInfo.h"

#include "engine/core/Log.h"
#include "game/ui/Popups.h"

namespace korvo {

// Queues a one-button message whose payload carries the texts and a completion action. OnDisplay
// puts the texts into the labels when the popup is shown, and the action empties the content again
// at the close before it runs the caller's callback.
void PopupGenericInfo::show(const std::string& title, const std::string& content, const std::string& okBtn,
                            Korvo::Callback callback, bool playErrorSound) {
    auto payload = std::make_shared<Payload>();
    payload->title = title;
    payload->content = content;
    payload->okBtn = okBtn;
    payload->playErrorSound = playErrorSound;
    payload->OnComplete = [callback = std::move(callback)] {
        // The popup is looked up by class at the close, so no pointer to it is kept in the
        // request. Emptying comes before the callback, since a callback that shows another message
        // could otherwise have its new text wiped.
        if (PopupGenericInfo* p = Popups::Get<PopupGenericInfo>())
            if (eng::Label* l = p->contentField.Get()) l->SetText("");
        if (callback) callback();
    };
    AddToQueue(PopupPriority::NORMAL, true, std::move(payload));
}

bool PopupGenericInfo::OnDisplay(const PopupTask& popupTask) {
    const auto* p = dynamic_cast<const Payload*>(popupTask.Payload.get());
    // Returning false keeps the popup from sliding in; the labels have not been touched by then.
    if (!p) {
        eng::Log::Error("PopupGenericInfo: the request does not carry an info payload");
        return false;
    }
    if (eng::Label* l = contentField.Get()) l->SetText(p->content);
    if (eng::Label* l = titleField.Get()) l->SetText(p->title);
    if (eng::Label* l = okButtonField.Get()) l->SetText(p->okBtn);
    return true;
}

}  // namespace korvo
