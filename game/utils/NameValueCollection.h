// An ordered collection of names, each with one or more text values: what parseKeyValueURL
// builds from a query string. Names compare exactly (case matters, as in URLs).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Korvo::Utils {

class NameValueCollection {
public:
    // Adds `value` to the entry of `name`, creating the entry at the end when it is new.
    void Add(std::string name, std::string value) {
        for (auto& [n, values] : _entries) {
            if (n == name) {
                values.push_back(std::move(value));
                return;
            }
        }
        _entries.push_back({std::move(name), {std::move(value)}});
    }

    // Every value of `name` in the order added; null when the name is absent.
    const std::vector<std::string>* GetValues(std::string_view name) const {
        for (const auto& [n, values] : _entries)
            if (n == name) return &values;
        return nullptr;
    }

    // The values of `name` joined with ","; none when the name is absent.
    std::optional<std::string> Get(std::string_view name) const {
        const std::vector<std::string>* values = GetValues(name);
        if (!values) return std::nullopt;
        std::string joined;
        for (size_t i = 0; i < values->size(); ++i) joined += (i ? "," : "") + (*values)[i];
        return joined;
    }

    bool Contains(std::string_view name) const { return GetValues(name) != nullptr; }
    size_t Count() const { return _entries.size(); }
    const std::string& Key(size_t index) const { return _entries[index].first; }

private:
    std::vector<std::pair<std::string, std::vector<std::string>>> _entries;
};

}  // namespace Korvo::Utils
