// Korvo::Utils::Pair<T1, T2>: a key and a value that content can list (DictLoader's input).
#pragma once

#include <utility>

namespace Korvo::Utils {

template <class T1, class T2>
struct Pair {
    T1 Key{};
    T2 Value{};

    Pair() = default;
    Pair(T1 key, T2 value) : Key(std::move(key)), Value(std::move(value)) {}
};

}  // namespace Korvo::Utils
