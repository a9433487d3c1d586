// korvo::PopupTask and PopupPriority: one request for a popup as the popup queue keeps it,
// and BasePopupPayload, the data a popup displays (BasePopup::BasePayload).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "game/framework/Callback.h"
#include "game/ui/ClassId.h"

namespace korvo {

// Larger is more urgent; compared as integers.
enum class PopupPriority : int32_t { LOW = 0, NORMAL = 1, HIGH = 2, EXTRA_HIGH = 3 };

// Popups derive their own payloads from this one to carry what they show.
struct BasePopupPayload {
    virtual ~BasePopupPayload() = default;
    // Becomes the request's first completion action; may be empty.
    Korvo::Callback OnComplete;
};

class PopupTask {
public:
    PopupTask(ClassId type, PopupPriority priority, bool autoDismiss,
              std::shared_ptr<BasePopupPayload> payload)
        : Type(type), Priority(priority), AutoDismiss(autoDismiss), Payload(std::move(payload)) {}

    // The popup class the request is for (for type tests and log text).
    ClassId Type;
    PopupPriority Priority;
    // Closed for good, not put back, when a more urgent request displaces it.
    bool AutoDismiss;
    // Run in order when the popup closes normally.
    std::vector<Korvo::Callback> CompletionActions;
    std::shared_ptr<BasePopupPayload> Payload;
};

}  // namespace korvo
