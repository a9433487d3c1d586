// Korvo::Analytics::EventParameters: the parameter kinds an analytics event can carry, each
// with its key and the one value type it accepts, and ParameterTypePool, which hands out one
// shared instance per kind.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <variant>

namespace Korvo::Analytics {

// A parameter's value, held with its type. monostate is "no value".
using ParameterValue = std::variant<std::monostate, int32_t, int64_t, float, double, std::string>;

class EventParameters {
public:
    EventParameters() = delete;

    class BaseParameter {
    public:
        virtual ~BaseParameter() = default;
        virtual std::string GetParameterName() const = 0;
        virtual const std::type_info& GetParameterType() const = 0;
    };

    template <class V>
    class TypedParameter : public BaseParameter {
    public:
        using ValueType = V;
        const std::type_info& GetParameterType() const final { return typeid(V); }
    };

    class OldScore final : public TypedParameter<int32_t> {
    public:
        std::string GetParameterName() const override { return "old_score"; }
    };
    class NewScore final : public TypedParameter<int32_t> {
    public:
        std::string GetParameterName() const override { return "new_score"; }
    };
    class TestLong final : public TypedParameter<int64_t> {
    public:
        std::string GetParameterName() const override { return "test_long"; }
    };
    class TestFloat final : public TypedParameter<float> {
    public:
        std::string GetParameterName() const override { return "test_float"; }
    };
    class TestDouble final : public TypedParameter<double> {
    public:
        std::string GetParameterName() const override { return "test_double"; }
    };
    class TestString final : public TypedParameter<std::string> {
    public:
        std::string GetParameterName() const override { return "test_string"; }
    };
};

template <class T>
concept ParameterKind = std::is_base_of_v<EventParameters::BaseParameter, T> && requires {
    typename T::ValueType;
};

class ParameterTypePool {
public:
    ParameterTypePool() = delete;

    // The shared instance of kind T, made on its first request; never freed.
    template <ParameterKind T>
    static T& CreateParameter() {
        auto& pool = Pool();
        auto it = pool.find(std::type_index(typeid(T)));
        if (it == pool.end()) it = pool.emplace(std::type_index(typeid(T)), std::make_unique<T>()).first;
        return static_cast<T&>(*it->second);
    }

private:
    using Map = std::unordered_map<std::type_index, std::unique_ptr<EventParameters::BaseParameter>>;
    static Map& Pool() {
        static Map _parameterPool;
        return _parameterPool;
    }
};

// The type a ParameterValue holds (typeid(void) for no value).
const std::type_info& HeldType(const ParameterValue& value);

}  // namespace Korvo::Analytics
