// Material properties and the program-wide table of property names.
#include "engine/render/Material.h"

#include <deque>

#include "engine/core/Log.h"

namespace eng {

namespace {
// A deque keeps the names' addresses stable as the table grows.
std::deque<std::string>& PropertyNames() {
    static std::deque<std::string> names;
    return names;
}
}  // namespace

Material::Material(std::string name, const Rgba& color, TextureId texture)
    : _name(std::move(name)), _color(color), _texture(texture) {}

// An id is the name's index in the table. The scan makes each name unique, and since names are
// only appended, an id stays valid once given. A lookup by string goes through here too, so even
// asking HasFloat for a new name adds it to the table.
int Material::PropertyId(std::string_view name) {
    auto& names = PropertyNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return int(i);
    names.emplace_back(name);
    return int(names.size() - 1);
}

// An id outside the table, such as the -1 of an unfilled slot, gets a shared empty string, so the
// returned reference is valid either way.
const std::string& Material::PropertyName(int id) {
    static const std::string none;
    auto& names = PropertyNames();
    return id >= 0 && size_t(id) < names.size() ? names[size_t(id)] : none;
}

void Material::SetFloat(int propertyId, float value) {
    for (int i = 0; i < _floatCount; ++i) {
        if (_floats[size_t(i)].id == propertyId) {
            _floats[size_t(i)].value = value;
            return;
        }
    }
    // Checked only after the search, so a full material can still change the properties it holds;
    // only a ninth id is dropped.
    if (_floatCount == kMaxFloats) {
        Log::Warning("Material '" + _name + "' holds " + std::to_string(kMaxFloats) +
                     " float properties already; dropped " + PropertyName(propertyId));
        return;
    }
    _floats[size_t(_floatCount++)] = {propertyId, value};
}

float Material::GetFloat(int propertyId, float defaultValue) const {
    for (int i = 0; i < _floatCount; ++i)
        if (_floats[size_t(i)].id == propertyId) return _floats[size_t(i)].value;
    return defaultValue;
}

bool Material::HasFloat(int propertyId) const {
    for (int i = 0; i < _floatCount; ++i)
        if (_floats[size_t(i)].id == propertyId) return true;
    return false;
}

}  // namespace eng
