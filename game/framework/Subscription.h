// Korvo::DataSystem::Subscription<Args...>: a channel subscriber, bound to a target object and
// one of its methods (or to a free function). Two subscriptions are equal when target and
// method are equal, which is how Unsubscribe finds the one to remove.
//
// A target that is an engine object is held weakly as well: if it is destroyed while still in
// a list (or in a raise's snapshot), calling the subscription does nothing.
#pragma once

#include <type_traits>

#include "engine/core/Object.h"

namespace Korvo::DataSystem {

// A subscription's identity without its argument types (what GetSubscribers lists).
struct SubscriberId {
    const void* target = nullptr;
    void (*method)() = nullptr;
    bool operator==(const SubscriberId&) const = default;
};

namespace detail {
template <class M>
struct MemberClassOf;
template <class R, class C, class... A>
struct MemberClassOf<R (C::*)(A...)> {
    using type = C;
};
template <class R, class C, class... A>
struct MemberClassOf<R (C::*)(A...) const> {
    using type = C;
};
template <class R, class C, class... A>
struct MemberClassOf<R (C::*)(A...) noexcept> {
    using type = C;
};
template <class R, class C, class... A>
struct MemberClassOf<R (C::*)(A...) const noexcept> {
    using type = C;
};
}  // namespace detail

template <class... Args>
class Subscription {
public:
    // The class that declares Method: the target is always seen as one, so binding through
    // a derived reference gives an equal subscription.
    template <auto Method>
    using TargetOf = typename detail::MemberClassOf<decltype(Method)>::type;

    template <auto Method>
    static Subscription Of(TargetOf<Method>& target) {
        using C = TargetOf<Method>;
        static_assert(std::is_invocable_v<decltype(Method), C&, const Args&...>,
                      "the method must take the channel's argument types");
        Subscription s;
        s._target = &target;
        s._thunk = &CallMethod<Method>;
        s._key = reinterpret_cast<void (*)()>(s._thunk);
        if constexpr (std::is_base_of_v<eng::Object, C>) {
            s._life.Reset(static_cast<eng::Object*>(&target));
            s._tracksLife = true;
        }
        return s;
    }

    static Subscription Of(void (*function)(Args...)) {
        Subscription s;
        s._function = function;
        s._thunk = &CallFunction;
        s._key = reinterpret_cast<void (*)()>(function);
        return s;
    }

    // False once an engine-object target was destroyed.
    bool IsAlive() const { return _thunk && (!_tracksLife || _life.Get() != nullptr); }

    void operator()(const Args&... args) const {
        if (IsAlive()) _thunk(*this, args...);
    }

    SubscriberId Id() const { return {_target, _key}; }
    bool operator==(const Subscription& other) const { return Id() == other.Id(); }

private:
    using Thunk = void (*)(const Subscription&, const Args&...);

    template <auto Method>
    static void CallMethod(const Subscription& s, const Args&... args) {
        (static_cast<TargetOf<Method>*>(s._target)->*Method)(args...);
    }
    static void CallFunction(const Subscription& s, const Args&... args) { s._function(args...); }

    void* _target = nullptr;
    void (*_key)() = nullptr;  // distinct per method (one thunk instance each) or the function
    Thunk _thunk = nullptr;
    void (*_function)(Args...) = nullptr;
    eng::Ref<eng::Object> _life;
    bool _tracksLife = false;
};

}  // namespace Korvo::DataSystem
