// Korvo::Analytics::BaseEvent and InstantEvent: an analytics event is a name and a map of
// typed parameters. A parameter is stored only when its value has exactly the kind's type
// (no widening: an int32 is refused for TestLong); anything else is dropped without a word.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "game/framework/EventParameters.h"

namespace Korvo::Analytics {

using ParameterMap = std::map<std::string, ParameterValue>;

namespace detail {
template <class V, class... Alts>
constexpr bool IsOneOf(std::variant<Alts...>*) {
    return (std::is_same_v<V, Alts> || ...);
}
template <class V>
constexpr bool kIsParameterType = IsOneOf<V>(static_cast<ParameterValue*>(nullptr));

// A signed 32- or 64-bit integer, whatever its spelling (int, long, long long); the text
// and truth types are not numbers here.
template <class V>
constexpr bool kIsSignedInteger =
    std::is_integral_v<V>&& std::is_signed_v<V> && !std::is_same_v<V, bool> && !std::is_same_v<V, char> &&
    !std::is_same_v<V, wchar_t> && (sizeof(V) == 4 || sizeof(V) == 8);
}  // namespace detail

class BaseEvent {
public:
    virtual ~BaseEvent() = default;
    BaseEvent(const BaseEvent&) = default;
    BaseEvent& operator=(const BaseEvent&) = default;

    const std::string& EventName() const { return _eventName; }
    // The event's own map, not a copy.
    ParameterMap& GetParameters() { return _parameters; }
    const ParameterMap& GetParameters() const { return _parameters; }

protected:
    explicit BaseEvent(std::string eventName) : _eventName(std::move(eventName)) {}

    template <ParameterKind T>
    void SetParameter(const ParameterValue& value) {
        if (std::holds_alternative<std::monostate>(value)) return;
        const T& kind = ParameterTypePool::CreateParameter<T>();
        if (HeldType(value) != kind.GetParameterType()) return;
        _parameters.insert_or_assign(kind.GetParameterName(), value);
    }

    // Any other value: stored when its own type is exactly the kind's type. Text literals
    // count as strings; other types are refused like a boxed value of the wrong type.
    template <ParameterKind T, class V>
    requires(!std::is_same_v<std::remove_cvref_t<V>, ParameterValue>) void SetParameter(V&& value) {
        using D = std::remove_cvref_t<V>;
        if constexpr (std::is_convertible_v<D, std::string_view> && !detail::kIsParameterType<D>) {
            SetParameter<T>(ParameterValue(std::in_place_type<std::string>, std::string_view(value)));
        } else if constexpr (detail::kIsSignedInteger<D>) {
            using I = std::conditional_t<sizeof(D) == 4, int32_t, int64_t>;
            SetParameter<T>(ParameterValue(std::in_place_type<I>, static_cast<I>(value)));
        } else if constexpr (detail::kIsParameterType<D>) {
            SetParameter<T>(ParameterValue(std::in_place_type<D>, std::forward<V>(value)));
        }
    }

    // The value under T's key as a U; U's default when U is not T's type or nothing is set.
    template <ParameterKind T, class U>
    U GetParameter() const {
        const T& kind = ParameterTypePool::CreateParameter<T>();
        if (typeid(U) != kind.GetParameterType()) return U{};
        auto it = _parameters.find(kind.GetParameterName());
        if (it == _parameters.end()) return U{};
        if (const U* v = std::get_if<U>(&it->second)) return *v;
        return U{};
    }

private:
    std::string _eventName;
    ParameterMap _parameters;
};

// An event that is sent at once: what KorvoAnalytics accepts.
class InstantEvent : public BaseEvent {
protected:
    explicit InstantEvent(std::string eventName) : BaseEvent(std::move(eventName)) {}
};

}  // namespace Korvo::Analytics
