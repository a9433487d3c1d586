// Reading effects.json and building effect templates.
#include "game/effects/ParticleEffectLibrary.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/TextureLibrary.h"
#include "game/effects/ConfettiParticlesColorCustomizer.h"
#include "game/effects/EffectsJson.h"
#include "game/effects/GasExplosionParticlesColorCustomizer.h"
#include "game/effects/SwordHitCriticalParticlesColorCustomizer.h"

namespace effects {

namespace {

using nlohmann::json;

struct Reader {
    const std::string& source;
    std::string where;

    void Bad(const std::string& field, const char* expected) const {
        eng::Log::Warning(source + ": " + where + "." + field + ": expected " + expected +
                          "; using the default");
    }
    template <class T, class F>
    void Field(const json& obj, const char* name, T& out, F read, const char* expected) const {
        auto it = obj.find(name);
        if (it == obj.end()) return;
        T value = out;
        if (read(*it, value))
            out = value;
        else
            Bad(name, expected);
    }
};

bool ReadBool(const json& j, bool& out) {
    if (!j.is_boolean()) return false;
    out = j.get<bool>();
    return true;
}

bool ReadShape(const json& j, eng::ParticleShape& out) {
    if (!j.is_string()) return false;
    const std::string s = j.get<std::string>();
    if (s == "point")
        out = eng::ParticleShape::Point;
    else if (s == "circle")
        out = eng::ParticleShape::Circle;
    else if (s == "sphere")
        out = eng::ParticleShape::Sphere;
    else if (s == "cone")
        out = eng::ParticleShape::Cone;
    else
        return false;
    return true;
}

bool ReadGradient(const json& j, eng::Gradient& out) {
    if (!j.is_object()) return false;
    std::vector<eng::GradientColorKey> colors;
    std::vector<eng::GradientAlphaKey> alphas;
    if (auto c = j.find("colors"); c != j.end()) {
        if (!c->is_array() || c->size() > size_t(eng::Gradient::kMaxKeys)) return false;
        for (const json& k : *c) {
            eng::GradientColorKey key;
            if (!k.is_array() || k.size() != 2 || !ReadFloat(k[0], key.time) || !ReadColor(k[1], key.color))
                return false;
            colors.push_back(key);
        }
    }
    if (auto a = j.find("alphas"); a != j.end()) {
        if (!a->is_array() || a->size() > size_t(eng::Gradient::kMaxKeys)) return false;
        for (const json& k : *a) {
            eng::GradientAlphaKey key;
            if (!k.is_array() || k.size() != 2 || !ReadFloat(k[0], key.time) || !ReadFloat(k[1], key.alpha))
                return false;
            alphas.push_back(key);
        }
    }
    out.SetKeys(colors, alphas);
    return true;
}

bool ReadString(const json& j, std::string& out) {
    if (!j.is_string() || j.get<std::string>().empty()) return false;
    out = j.get<std::string>();
    return true;
}

auto NonNegative(bool (*read)(const json&, float&)) {
    return [read](const json& j, float& out) { return read(j, out) && out >= 0; };
}
auto NonNegativeRange() {
    return [](const json& j, eng::FloatRange& out) { return ReadRange(j, out) && out.min >= 0; };
}
auto NonNegativeInt() {
    return [](const json& j, int& out) { return ReadInt(j, out) && out >= 0; };
}

ParticleSystemDefinition ReadSystem(const json& j, const Reader& r) {
    ParticleSystemDefinition d;
    eng::ParticleSettings& s = d.settings;
    r.Field(j, "name", d.name, ReadString, "a non-empty string");
    r.Field(
        j, "duration", s.duration, [](const json& v, float& o) { return ReadFloat(v, o) && o > 0; },
        "a number above 0");
    r.Field(j, "looping", s.looping, ReadBool, "true or false");
    r.Field(j, "playOnEnable", s.playOnEnable, ReadBool, "true or false");
    r.Field(j, "burstCount", s.burstCount, NonNegativeInt(), "a whole number of 0 or more");
    r.Field(j, "rateOverTime", s.rateOverTime, NonNegative(ReadFloat), "a number of 0 or more");
    r.Field(
        j, "maxParticles", s.maxParticles,
        [](const json& v, int& o) { return ReadInt(v, o) && o > 0 && o <= 10000; },
        "a whole number from 1 to 10000");
    r.Field(
        j, "startLifetime", s.startLifetime,
        [](const json& v, eng::FloatRange& o) { return ReadRange(v, o) && o.min > 0; },
        "a number above 0 or [min, max]");
    r.Field(j, "startSpeed", s.startSpeed, ReadRange, "a number or [min, max]");
    r.Field(j, "startSize", s.startSize, NonNegativeRange(), "a number of 0 or more or [min, max]");
    r.Field(j, "startRotation", s.startRotation, ReadRange, "a number or [min, max]");
    r.Field(j, "angularSpeed", s.angularSpeed, ReadRange, "a number or [min, max]");
    r.Field(j, "startColor", s.startColor, ReadColor, "[r, g, b] or [r, g, b, a] in 0..1");
    if (j.contains("startColorMax")) {
        eng::Rgba c;
        if (ReadColor(j["startColorMax"], c)) {
            s.startColorMax = c;
            s.randomStartColor = true;
        } else {
            r.Bad("startColorMax", "[r, g, b] or [r, g, b, a] in 0..1");
        }
    }
    if (j.contains("colorOverLifetime")) {
        eng::Gradient g;
        if (ReadGradient(j["colorOverLifetime"], g)) {
            s.colorOverLifetime = g;
            s.colorOverLifetimeEnabled = true;
        } else {
            r.Bad("colorOverLifetime",
                  "{\"colors\": [[t, [r, g, b]], ...], \"alphas\": [[t, a], ...]} of up to 8 keys");
        }
    }
    r.Field(j, "endSizeScale", s.endSizeScale, NonNegative(ReadFloat), "a number of 0 or more");
    r.Field(j, "gravity", s.gravity, ReadVec3, "[x, y] or [x, y, z]");
    r.Field(j, "drag", s.drag, NonNegative(ReadFloat), "a number of 0 or more");
    r.Field(j, "shape", s.shape, ReadShape, "\"point\", \"circle\", \"sphere\" or \"cone\"");
    r.Field(j, "shapeRadius", s.shapeRadius, NonNegative(ReadFloat), "a number of 0 or more");
    r.Field(
        j, "coneAngle", s.coneAngle,
        [](const json& v, float& o) { return ReadFloat(v, o) && o >= 0 && o <= 180; },
        "degrees from 0 to 180");
    r.Field(j, "texture", d.texture, ReadString, "a texture name");
    r.Field(j, "materialColor", d.materialColor, ReadColor, "[r, g, b] or [r, g, b, a] in 0..1");
    r.Field(j, "sortingLayer", d.sortingLayer, ReadInt, "a whole number");
    r.Field(j, "sortingOrder", d.sortingOrder, ReadInt, "a whole number");
    r.Field(j, "position", d.position, ReadVec3, "[x, y] or [x, y, z]");
    return d;
}

bool ReadCustomizer(const json& j, ColorCustomizerKind& out) {
    if (!j.is_string()) return false;
    const std::string s = j.get<std::string>();
    if (s == "none")
        out = ColorCustomizerKind::None;
    else if (s == "confetti")
        out = ColorCustomizerKind::Confetti;
    else if (s == "gasExplosion")
        out = ColorCustomizerKind::GasExplosion;
    else if (s == "swordHit")
        out = ColorCustomizerKind::SwordHit;
    else
        return false;
    return true;
}

}  // namespace

ParticleEffectDefinition ParticleEffectLibrary::DefaultEffect(std::string name) {
    ParticleEffectDefinition e;
    e.name = std::move(name);
    ParticleSystemDefinition s;
    s.name = "burst";
    s.settings.burstCount = 16;
    s.settings.duration = 0.5f;
    s.settings.playOnEnable = true;
    s.settings.startLifetime = {0.4f, 0.8f};
    s.settings.startSpeed = {1.5f, 3.5f};
    s.settings.startSize = {0.15f, 0.3f};
    s.settings.endSizeScale = 0.2f;
    s.settings.colorOverLifetime = eng::Gradient::TwoColors(eng::Rgba::White(), eng::Rgba::White(), 1, 0);
    s.settings.colorOverLifetimeEnabled = true;
    e.systems.push_back(s);
    return e;
}

bool ParticleEffectLibrary::Parse(std::string_view text, const std::string& sourceName) {
    _effects.clear();
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        eng::Log::Error(sourceName + ": " +
                        (j.is_discarded() ? "is not valid JSON" : "must hold an object of effects") +
                        "; every effect falls back to the default burst");
        return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& name = it.key();
        const json& e = it.value();
        if (!e.is_object()) {
            eng::Log::Warning(sourceName + ": " + name + " must be an object; skipped");
            continue;
        }
        ParticleEffectDefinition def;
        def.name = name;
        Reader r{sourceName, name};
        r.Field(e, "customizer", def.customizer, ReadCustomizer,
                "\"none\", \"confetti\", \"gasExplosion\" or \"swordHit\"");
        r.Field(e, "lifetime", def.lifetime, NonNegative(ReadFloat), "seconds of 0 or more");
        auto systems = e.find("systems");
        if (systems == e.end() || !systems->is_array() || systems->empty()) {
            eng::Log::Warning(sourceName + ": " + name +
                              ".systems: expected a non-empty list; using the default burst");
            def.systems = DefaultEffect(name).systems;
        } else {
            for (size_t i = 0; i < systems->size(); ++i) {
                Reader sr{sourceName, name + ".systems[" + std::to_string(i) + "]"};
                if (!(*systems)[i].is_object()) {
                    eng::Log::Warning(sourceName + ": " + sr.where + " must be an object; skipped");
                    continue;
                }
                ParticleSystemDefinition sys = ReadSystem((*systems)[i], sr);
                if (sys.name.empty()) sys.name = "system" + std::to_string(i);
                def.systems.push_back(std::move(sys));
            }
            if (def.systems.empty()) def.systems = DefaultEffect(name).systems;
        }
        _effects.push_back(std::move(def));
    }
    return true;
}

bool ParticleEffectLibrary::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        _effects.clear();
        eng::Log::Error(file.string() + ": cannot be read; every effect falls back to the default burst");
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return Parse(ss.str(), file.string());
}

const ParticleEffectDefinition* ParticleEffectLibrary::Find(std::string_view name) const {
    for (const auto& e : _effects)
        if (e.name == name) return &e;
    return nullptr;
}

std::vector<std::string> ParticleEffectLibrary::Names() const {
    std::vector<std::string> out;
    for (const auto& e : _effects) out.push_back(e.name);
    return out;
}

eng::ObjectTemplate ParticleEffectLibrary::Template(std::string_view name) const {
    if (const ParticleEffectDefinition* d = Find(name)) return MakeTemplate(*d);
    eng::Log::Warning("ParticleEffectLibrary: no effect named '" + std::string(name) +
                      "'; using the default burst");
    return MakeTemplate(DefaultEffect(std::string(name)));
}

eng::ObjectTemplate ParticleEffectLibrary::MakeTemplate(const ParticleEffectDefinition& definition) {
    return {definition.name, [def = definition](eng::SceneObject& root) {
                eng::World& world = root.GetWorld();
                auto& textures = world.System<eng::TextureLibrary>();
                std::vector<eng::ParticleSystem*> made;
                for (size_t i = 0; i < def.systems.size(); ++i) {
                    const ParticleSystemDefinition& s = def.systems[i];
                    eng::SceneObject* host = &root;
                    if (i > 0) {
                        host = &world.CreateObject(s.name, &root.GetTransform());
                        host->GetTransform().SetLocalPosition(s.position);
                    }
                    auto& ps = host->AddComponent<eng::ParticleSystem>(s.settings);
                    ps.GetMaterial().SetName(s.name);
                    ps.GetMaterial().SetColor(s.materialColor);
                    ps.GetMaterial().SetMainTexture(textures.Get(s.texture));
                    ps.SetSortingLayer(s.sortingLayer);
                    ps.SetSortingOrder(s.sortingOrder);
                    made.push_back(&ps);
                }
                auto named = [&](std::string_view n) -> eng::ParticleSystem* {
                    for (size_t i = 0; i < def.systems.size(); ++i)
                        if (def.systems[i].name == n) return made[i];
                    return nullptr;
                };
                switch (def.customizer) {
                    case ColorCustomizerKind::None:
                        break;
                    case ColorCustomizerKind::Confetti: {
                        auto& c = root.AddComponent<ConfettiParticlesColorCustomizer>();
                        c.confetti = named("confetti");
                        c.glow = named("glow");
                        c.clouds = named("clouds");
                        break;
                    }
                    case ColorCustomizerKind::GasExplosion: {
                        auto& c = root.AddComponent<GasExplosionParticlesColorCustomizer>();
                        c.explosion = named("explosion");
                        c.sparks = named("sparks");
                        c.glow = named("glow");
                        c.cloudBurst = named("cloudBurst");
                        c.smokeTrail = named("smokeTrail");
                        c.trail = named("trail");
                        break;
                    }
                    case ColorCustomizerKind::SwordHit: {
                        auto& c = root.AddComponent<SwordHitCriticalParticlesColorCustomizer>();
                        c.swordHit = named("swordHit");
                        c.hitSpikes = named("hitSpikes");
                        c.glow = named("glow");
                        c.sparks = named("sparks");
                        c.ring = named("ring");
                        break;
                    }
                }
                if (def.lifetime > 0) world.Destroy(root, def.lifetime);
            }};
}

void ParticleEffectLibrary::PlayAll(eng::SceneObject& root) {
    for (eng::ParticleSystem* ps : root.GetComponentsInChildren<eng::ParticleSystem>(true)) ps->Play();
}

}  // namespace effects
