// Korvo::DataSystem::SubscribableChannel<Args...>: the one implementation behind every event
// channel, with no argument (SubscribableSO) or one (TSubscribableSO<T>).
//
// The subscriber list is an immutable value replaced on every Subscribe and Unsubscribe, so a
// raise walks the list as it was when the raise began: a subscriber that subscribes or
// unsubscribes (itself or others) during a raise changes only later raises.
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "game/framework/BaseSubscribableSO.h"
#include "game/framework/Subscription.h"

namespace Korvo::DataSystem {

template <class... Args>
class SubscribableChannel : public BaseSubscribableSO {
public:
    using SubscriptionType = Subscription<Args...>;

    // Appends; the same subscription may be in the list more than once.
    void Subscribe(const SubscriptionType& onEventTriggered) {
        auto next = _subscribers ? std::make_shared<List>(*_subscribers) : std::make_shared<List>();
        next->push_back(onEventTriggered);
        _subscribers = std::move(next);
    }

    // Removes the last-added equal subscription; nothing when none is equal.
    void Unsubscribe(const SubscriptionType& onEventTriggered) {
        if (!_subscribers) return;
        auto it = std::find(_subscribers->rbegin(), _subscribers->rend(), onEventTriggered);
        if (it == _subscribers->rend()) return;
        if (_subscribers->size() == 1) {
            _subscribers.reset();
            return;
        }
        auto next = std::make_shared<List>();
        next->reserve(_subscribers->size() - 1);
        const auto skip = std::prev(it.base());
        for (auto i = _subscribers->begin(); i != _subscribers->end(); ++i)
            if (i != skip) next->push_back(*i);
        _subscribers = std::move(next);
    }

    template <auto Method>
    void Subscribe(typename SubscriptionType::template TargetOf<Method>& target) {
        Subscribe(SubscriptionType::template Of<Method>(target));
    }
    template <auto Method>
    void Unsubscribe(typename SubscriptionType::template TargetOf<Method>& target) {
        Unsubscribe(SubscriptionType::template Of<Method>(target));
    }

    // Every subscriber in subscription order; nothing when there are none. Overridable, so a
    // subclass that overrides it also sees every Set of a value channel.
    virtual void Invoke(const Args&... args) {
        // Hold the list being walked: a subscriber may replace _subscribers meanwhile.
        std::shared_ptr<const List> snapshot = _subscribers;
        if (!snapshot) return;
        for (const SubscriptionType& s : *snapshot) s(args...);
    }

    SubscriberList GetSubscribers() const override {
        if (!_subscribers) return std::nullopt;
        std::vector<SubscriberId> ids;
        ids.reserve(_subscribers->size());
        for (const SubscriptionType& s : *_subscribers) ids.push_back(s.Id());
        return ids;
    }

    size_t SubscriberCount() const { return _subscribers ? _subscribers->size() : 0; }

protected:
    SubscribableChannel() = default;

private:
    using List = std::vector<SubscriptionType>;
    // Null when empty.
    std::shared_ptr<const List> _subscribers;
};

}  // namespace Korvo::DataSystem
