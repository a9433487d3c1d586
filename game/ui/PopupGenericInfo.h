// korvo::PopupGenericInfo: the ready-made message with one button. show() requests it at
// NORMAL priority, auto-dismissed by a more urgent request; when it closes, its content text
// is emptied and then the callback runs. The template's button calls dismiss.
#pragma once

#include <string>

#include "engine/core/Object.h"
#include "engine/ui/Label.h"
#include "game/ui/BasePopup.h"

namespace korvo {

class PopupGenericInfo : public BasePopup {
public:
    struct Payload : BasePayload {
        std::string title, content, okBtn;
        // Carried for the caller; the popup plays nothing for it.
        bool playErrorSound = false;
    };

    void show(const std::string& title, const std::string& content, const std::string& okBtn,
              Korvo::Callback callback, bool playErrorSound);
    void dismiss() { hide(); }

    // Editor-set: the text widgets of the template.
    eng::Ref<eng::Label> titleField, contentField, okButtonField;

protected:
    bool OnDisplay(const PopupTask& popupTask) override;
};

}  // namespace korvo
