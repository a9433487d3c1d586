// Small JSON readers shared by the effects' content files. Each returns false, leaving its
// output untouched, when the value has the wrong shape; callers log the file and field.
#pragma once

#include <nlohmann/json.hpp>

#include "engine/math/Rgba.h"
#include "engine/math/Vec3.h"
#include "engine/render/ParticleSystem.h"

namespace effects {

// [r, g, b] or [r, g, b, a], each a number in 0..1.
bool ReadColor(const nlohmann::json& j, eng::Rgba& out);
// A finite number.
bool ReadFloat(const nlohmann::json& j, float& out);
// A whole number.
bool ReadInt(const nlohmann::json& j, int& out);
// A number, or [min, max] with min <= max.
bool ReadRange(const nlohmann::json& j, eng::FloatRange& out);
// [x, y] or [x, y, z].
bool ReadVec3(const nlohmann::json& j, eng::Vec3& out);

}  // namespace effects
