// Korvo::CallbackList<Args...>: a list of callbacks that scene content binds to an object
// (what repeaters forward to), on the engine's signal. Raising calls each listener in the order
// it was added; a listener may add listeners while it runs, and those join from the next raise on.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>

#include "engine/core/Signal.h"

namespace Korvo {

template <class... Args>
class CallbackList {
public:
    using Listener = std::function<void(Args...)>;

    void AddListener(Listener listener) { _signal.Subscribe(std::move(listener)); }
    void RemoveAllListeners() { _signal.UnsubscribeAll(); }
    size_t ListenerCount() const { return _signal.SubscriberCount(); }

    void Invoke(const Args&... args) { _signal.Raise(args...); }

private:
    eng::Signal<Args...> _signal;
};

}  // namespace Korvo
