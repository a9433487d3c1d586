// The particle effects of content/effects.json, and object templates built from them.
//
//   { "mergeParticles": {
//       "customizer": "confetti",                  // optional: confetti, gasExplosion, swordHit
//       "lifetime": 5,                              // optional: seconds until the instance is destroyed
//       "systems": [ { "name": "confetti", ...settings }, { "name": "glow", ... }, ... ] }, ... }
//
// The first system sits on the instance's root object, the others on children named after
// them; a customizer's fields take the systems of their names. Settings are the fields of
// eng::ParticleSettings by name (a range is a number or [min, max], a colour [r, g, b(, a)],
// "colorOverLifetime" {"colors": [[t, [r, g, b]], ...], "alphas": [[t, a], ...]}, "shape"
// "point" | "circle" | "sphere" | "cone") plus "texture" (a TextureLibrary name),
// "materialColor", "sortingLayer", "sortingOrder" and "position" (local, [x, y(, z)]).
// A bad field is logged with the file, the effect and the field, and keeps its default.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ObjectTemplate.h"
#include "engine/math/Rgba.h"
#include "engine/math/Vec3.h"
#include "engine/render/ParticleSystem.h"

namespace eng {
class SceneObject;
}

namespace effects {

// The effects the game's templates are made from.
inline constexpr std::string_view kMergeParticles = "mergeParticles";
inline constexpr std::string_view kGoalBubbleParticles = "goalBubbleParticles";
inline constexpr std::string_view kFinalBoomParticles = "finalBoomParticles";
inline constexpr std::string_view kGoalConfettiParticles = "goalConfettiParticles";
inline constexpr std::string_view kDustParticles = "dustParticles";
inline constexpr std::string_view kShowerParticles = "showerParticles";

enum class ColorCustomizerKind { None, Confetti, GasExplosion, SwordHit };

struct ParticleSystemDefinition {
    std::string name;
    eng::ParticleSettings settings;
    std::string texture = "particle";
    eng::Rgba materialColor = eng::Rgba::White();
    int sortingLayer = 10;
    int sortingOrder = 0;
    eng::Vec3 position;
};

struct ParticleEffectDefinition {
    std::string name;
    ColorCustomizerKind customizer = ColorCustomizerKind::None;
    float lifetime = 0;  // 0: the instance is not destroyed by itself
    std::vector<ParticleSystemDefinition> systems;
};

class ParticleEffectLibrary {
public:
    // Replaces the library's effects with the file's. A missing or unreadable file leaves it
    // empty (every name then answers with the default effect) and returns false.
    bool Load(const std::filesystem::path& file);
    bool Parse(std::string_view json, const std::string& sourceName);

    const ParticleEffectDefinition* Find(std::string_view name) const;
    std::vector<std::string> Names() const;
    size_t Count() const { return _effects.size(); }

    // A template for the named effect; an unknown name logs a warning and gets the default.
    eng::ObjectTemplate Template(std::string_view name) const;
    static eng::ObjectTemplate MakeTemplate(const ParticleEffectDefinition& definition);
    // One white burst of soft spots: what a missing effect shows.
    static ParticleEffectDefinition DefaultEffect(std::string name);

    // Plays every particle system of an instance (its root and its children).
    static void PlayAll(eng::SceneObject& root);

private:
    std::vector<ParticleEffectDefinition> _effects;
};

}  // namespace effects
