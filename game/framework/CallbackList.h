// Korvo::CallbackList<Args...>: a list of callbacks that scene content binds to an object
// (what repeaters forward to). Raising calls each listener in the order it was added.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace Korvo {

template <class... Args>
class CallbackList {
public:
    using Listener = std::function<void(Args...)>;

    void AddListener(Listener listener) {
        if (listener) _listeners.push_back(std::move(listener));
    }
    void RemoveAllListeners() { _listeners.clear(); }
    size_t ListenerCount() const { return _listeners.size(); }

    // A listener may add listeners while it runs; those join from the next raise on.
    void Invoke(const Args&... args) const {
        const size_t n = _listeners.size();
        for (size_t i = 0; i < n && i < _listeners.size(); ++i) {
            Listener fn = _listeners[i];
            fn(args...);
        }
    }

private:
    std::vector<Listener> _listeners;
};

}  // namespace Korvo
