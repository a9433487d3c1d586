// Shape-checked reads of JSON values.
#include "game/effects/EffectsJson.h"

#include <cmath>

namespace effects {

// Converts JSON values to numbers, ranges, colours and vectors, with ReadFloat vetting every
// component of the last three. Results build up in locals and reach the output only after the last
// check passes.
bool ReadFloat(const nlohmann::json& j, float& out) {
    if (!j.is_number()) return false;
    double v = j.get<double>();
    if (!std::isfinite(v) || std::fabs(v) > 1e9) return false;
    out = float(v);
    return true;
}

bool ReadInt(const nlohmann::json& j, int& out) {
    if (j.is_number_integer()) {
        auto v = j.get<long long>();
        if (v < -1000000000LL || v > 1000000000LL) return false;
        out = int(v);
        return true;
    }
    if (j.is_number_float()) {
        double v = j.get<double>();
        // A float without a fraction counts as whole: 3.0 gives 3, 2.5 fails. The magnitude test
        // must precede the cast, which is undefined for values outside int.
        if (!std::isfinite(v) || v != std::floor(v) || std::fabs(v) > 1e9) return false;
        out = int(v);
        return true;
    }
    return false;
}

bool ReadColor(const nlohmann::json& j, eng::Rgba& out) {
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return false;
    // Alpha starts at 1, so three components give an opaque colour.
    float c[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < j.size(); ++i)
        if (!ReadFloat(j[i], c[i]) || c[i] < 0 || c[i] > 1) return false;
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

bool ReadRange(const nlohmann::json& j, eng::FloatRange& out) {
    float a = 0, b = 0;
    if (ReadFloat(j, a)) {
        out = {a, a};
        return true;
    }
    // Equal ends pass, so [2, 2] matches a plain 2, while [3, 1] fails.
    if (!j.is_array() || j.size() != 2 || !ReadFloat(j[0], a) || !ReadFloat(j[1], b) || a > b) return false;
    out = {a, b};
    return true;
}

bool ReadVec3(const nlohmann::json& j, eng::Vec3& out) {
    if (!j.is_array() || (j.size() != 2 && j.size() != 3)) return false;
    float v[3] = {0, 0, 0};
    for (size_t i = 0; i < j.size(); ++i)
        if (!ReadFloat(j[i], v[i])) return false;
    out = {v[0], v[1], v[2]};
    return true;
}

}  // namespace effects
