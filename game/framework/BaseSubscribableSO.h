// Korvo::DataSystem::BaseSubscribableSO: the root of the event-channel assets. A channel is a
// shared data asset that scene objects subscribe to instead of referencing each other. It is
// an engine object, so components hold it with eng::Ref and notice when it is gone.
//
// The editor diagnostics (cached delegates and invokers) are filled only by editor tooling;
// in the game they stay empty and the operations that would fill them do nothing.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "game/framework/Subscription.h"

namespace Korvo::DataSystem {

// The subscribers in order, or nothing when a channel has none.
using SubscriberList = std::optional<std::vector<SubscriberId>>;

struct SubscriberRecord {
    SubscriberId subscriber;
    std::string sceneName;
    std::string className;
    std::string objectName;
    std::string methodName;
};

struct InvokerRecord {
    std::string sceneName;
    std::string className;
    std::string objectName;
    std::string methodName;
};

class BaseSubscribableSO : public eng::Object {
public:
    ~BaseSubscribableSO() override = default;

    const std::string& Description() const { return _description; }
    void SetDescription(std::string description) { _description = std::move(description); }

    // Read only by editor tooling.
    virtual int _editorInvokerLevel() const { return 2; }
    virtual void OnEditorChange() {}
    virtual SubscriberList GetSubscribers() const { return std::vector<SubscriberId>{}; }
    virtual void EditorDebugInvoke() {}

    // Called by whatever loads the asset, each time it is enabled.
    virtual void OnLoaded() {}

    void StoreDelegates() {}
    void StoreInvokes() {}

protected:
    BaseSubscribableSO() = default;

    std::string _description;
    std::vector<SubscriberRecord> _editorCachedDelegates;
    std::vector<InvokerRecord> _editorCachedInvokes;
    std::chrono::system_clock::time_point timeOfInvoke{};
};

}  // namespace Korvo::DataSystem
