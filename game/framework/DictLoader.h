// Korvo::Utils::DictLoader<T1, T2>: a dictionary that fills itself from a list of pairs. The
// first pair of a key wins; each later duplicate is logged and skipped.
#pragma once

#include <cstddef>
#include <span>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"
#include "game/framework/Pair.h"

namespace Korvo::Utils {

template <class T1, class T2>
class DictLoader : public std::unordered_map<T1, T2> {
public:
    // Clears, then adds the pairs in list order.
    void Load(std::span<const Pair<T1, T2>> pairsList) {
        this->clear();
        for (const Pair<T1, T2>& pair : pairsList) {
            if (this->contains(pair.Key)) {
                eng::Log::Error("Same key exists! - Check collection");
                continue;
            }
            this->emplace(pair.Key, pair.Value);
        }
    }
    void Load(const std::vector<Pair<T1, T2>>& pairsList) { Load(std::span<const Pair<T1, T2>>(pairsList)); }
    // An absent list: the dictionary ends up empty.
    void Load(std::nullptr_t) { this->clear(); }
};

}  // namespace Korvo::Utils
