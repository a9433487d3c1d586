// korvo::PopupGenericConfirm: the ready-made yes/no question. show() requests it at NORMAL
// priority, auto-dismissed by a more urgent request; when it closes, yesCallback runs if the
// player chose yes, otherwise noCallback (also when it was dismissed or displaced).
// The template's buttons call onConfirmYes, onConfirmNo and dismiss (PopupTemplates.h).
#pragma once

#include <string>

#include "engine/core/Object.h"
#include "engine/ui/Label.h"
#include "game/ui/BasePopup.h"

namespace korvo {

class PopupGenericConfirm : public BasePopup {
public:
    struct Payload : BasePayload {
        std::string title, content, yesBtn, noBtn;
    };

    void show(const std::string& title, const std::string& content, const std::string& yesBtn,
              const std::string& noBtn, Korvo::Callback yesCallback, Korvo::Callback noCallback);

    void onConfirmYes();
    void onConfirmNo();
    void dismiss() { hide(); }
    bool yesChosen() const { return _yesChosen; }

    // Editor-set: the text widgets of the template.
    eng::Ref<eng::Label> titleField, contentField, yesButtonField, noButtonField;

protected:
    bool OnDisplay(const PopupTask& popupTask) override;

private:
    bool _yesChosen = false;
};

}  // namespace korvo
