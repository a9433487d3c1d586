// bt::ListenerList<Args...>: the multicast callback lists of the chain play (onBubbleHit,
// onBubbleCreated, onMatchMade, onGoalBubbleDestroyed), on the engine's signal: a listener is
// removed by the id AddListener gave, also from inside a raise (it is skipped from then on and
// freed once the outermost raise has returned); listeners added during a raise join from the
// next raise on.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>

#include "engine/core/Signal.h"

namespace bt {

using ListenerId = eng::SignalId;
inline constexpr ListenerId kNoListener = eng::kNoSignalId;

template <class... Args>
class ListenerList {
public:
    using Listener = std::function<void(Args...)>;

    // An empty function is refused (kNoListener).
    ListenerId AddListener(Listener listener) { return _signal.Subscribe(std::move(listener)); }
    // False when no live listener has that id.
    bool RemoveListener(ListenerId id) { return _signal.Unsubscribe(id); }
    void RemoveAllListeners() { _signal.UnsubscribeAll(); }
    size_t ListenerCount() const { return _signal.SubscriberCount(); }
    bool Empty() const { return _signal.Empty(); }

    // Calls every live listener in the order they were added.
    void Invoke(Args... args) { _signal.Raise(args...); }

private:
    eng::Signal<Args...> _signal;
};

}  // namespace bt
