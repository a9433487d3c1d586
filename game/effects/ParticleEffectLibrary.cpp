// Reading effects.json and building effect templates.
#include "game/effects/ParticleEffectLibrary.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/FileRead.h"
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

// Turns JSON text into a list of effect definitions and builds object templates from them. Load
// reads a file and hands its text to Parse, which replaces the list and fills each definition
// through a Reader, so a bad field costs a warning and not the whole effect. Template looks a name
// up and wraps the definition in a builder that creates the particle systems and wires up the
// colour customizer. Unknown names and effects without usable systems get a default burst.
struct Reader {
    // Held by reference, so the string must outlive the Reader; Parse keeps its Readers local for
    // that reason.
    const std::string& source;
    std::string where;

    void Bad(const std::string& field, const std::string& expected) const {
        eng::Log::Warning(source + ": " + where + "." + field + ": expected " + expected +
                          "; using the default");
    }
    // An absent field is not an error and leaves the default without a warning; only a present but
    // unreadable one is reported.
    template <class T, class F>
    void Field(const json& obj, const char* name, T& out, F read, const std::string& expected) const {
        auto it = obj.find(name);
        if (it == obj.end()) return;
        // The reader works on a copy, because the range checks write the value before testing it.
        // A refused 700 for duration therefore never reaches the settings.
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

// The gradient is all or nothing: one bad key refuses it, and out is set only after both lists
// have passed. Either list may be absent and is then handed over empty.
bool ReadGradient(const json& j, eng::Gradient& out) {
    if (!j.is_object()) return false;
    std::vector<eng::GradientColorKey> colors;
    std::vector<eng::GradientAlphaKey> alphas;
    if (auto c = j.find("colors"); c != j.end()) {
        if (!c->is_array() || c->size() > size_t(eng::Gradient::kMaxKeys)) return false;
        for (const json& k : *c) {
            eng::GradientColorKey key;
            // The size test comes first so that k[0] and k[1] exist when they are read. A valid
            // key looks like [0.5, [1, 0, 0]], time before colour.
            if (!k.is_array() || k.size() != 2 || !ReadFloat(k[0], key.time) || !ReadColor(k[1], key.color) ||
                key.time < 0 || key.time > 1)
                return false;
            colors.push_back(key);
        }
    }
    if (auto a = j.find("alphas"); a != j.end()) {
        if (!a->is_array() || a->size() > size_t(eng::Gradient::kMaxKeys)) return false;
        for (const json& k : *a) {
            eng::GradientAlphaKey key;
            if (!k.is_array() || k.size() != 2 || !ReadFloat(k[0], key.time) || !ReadFloat(k[1], key.alpha) ||
                key.time < 0 || key.time > 1 || key.alpha < 0 || key.alpha > 1)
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

// Every number of an effect has a range: outside it the field is refused with the range named.
// A burst or rate of a billion, or a speed of 1e9, would stall a frame or fly off to infinity.
std::string Num(double v) {
    // Whole numbers skip the stream, which would print 1000000 as 1e+06. The 1e15 limit keeps the
    // cast within the range of long long.
    if (v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string((long long)v);
    std::ostringstream ss;
    ss << v;
    return ss.str();
}
struct FloatIn {
    float lo, hi;
    // Written as two passing comparisons, so a NaN fails them and is refused like any value out of
    // range.
    bool operator()(const json& j, float& out) const { return ReadFloat(j, out) && out >= lo && out <= hi; }
    std::string Expected() const { return "a number from " + Num(lo) + " to " + Num(hi); }
};
struct IntIn {
    int lo, hi;
    bool operator()(const json& j, int& out) const { return ReadInt(j, out) && out >= lo && out <= hi; }
    std::string Expected() const { return "a whole number from " + Num(lo) + " to " + Num(hi); }
};
struct RangeIn {
    float lo, hi;
    bool operator()(const json& j, eng::FloatRange& out) const {
        return ReadRange(j, out) && out.min >= lo && out.max <= hi;
    }
    std::string Expected() const { return "a number or [min, max] from " + Num(lo) + " to " + Num(hi); }
};
struct Vec3In {
    float bound;
    bool operator()(const json& j, eng::Vec3& out) const {
        return ReadVec3(j, out) && std::fabs(out.x) <= bound && std::fabs(out.y) <= bound &&
               std::fabs(out.z) <= bound;
    }
    std::string Expected() const {
        return "[x, y] or [x, y, z], each from " + Num(-bound) + " to " + Num(bound);
    }
};
// The check object supplies both the test and the wording of the warning, so the range that is
// enforced and the range that is reported come from the same numbers.
template <class Check>
void Ranged(const Reader& r, const json& j, const char* name, auto& out, Check check) {
    r.Field(j, name, out, check, check.Expected());
}

// Starts from the defaults of ParticleSystemDefinition and overwrites only what the JSON supplies
// validly, so the result is usable even for an empty object.
ParticleSystemDefinition ReadSystem(const json& j, const Reader& r) {
    ParticleSystemDefinition d;
    eng::ParticleSettings& s = d.settings;
    r.Field(j, "name", d.name, ReadString, "a non-empty string");
    // The lower limit is above zero, so a duration of 0 is refused and the default stays.
    Ranged(r, j, "duration", s.duration, FloatIn{0.001f, 600});
    r.Field(j, "looping", s.looping, ReadBool, "true or false");
    r.Field(j, "playOnEnable", s.playOnEnable, ReadBool, "true or false");
    Ranged(r, j, "burstCount", s.burstCount, IntIn{0, 10000});
    Ranged(r, j, "rateOverTime", s.rateOverTime, FloatIn{0, 10000});
    Ranged(r, j, "maxParticles", s.maxParticles, IntIn{1, 10000});
    Ranged(r, j, "startLifetime", s.startLifetime, RangeIn{0.001f, 60});
    Ranged(r, j, "startSpeed", s.startSpeed, RangeIn{-1000, 1000});
    Ranged(r, j, "startSize", s.startSize, RangeIn{0, 100});
    Ranged(r, j, "startRotation", s.startRotation, RangeIn{-3600, 3600});
    Ranged(r, j, "angularSpeed", s.angularSpeed, RangeIn{-36000, 36000});
    r.Field(j, "startColor", s.startColor, ReadColor, "[r, g, b] or [r, g, b, a] in 0..1");
    // Handled outside Field because a valid value must also switch randomStartColor on; a bad one
    // leaves both settings as they were.
    if (j.contains("startColorMax")) {
        eng::Rgba c;
        if (ReadColor(j["startColorMax"], c)) {
            s.startColorMax = c;
            s.randomStartColor = true;
        } else {
            r.Bad("startColorMax", "[r, g, b] or [r, g, b, a] in 0..1");
        }
    }
    // The gradient and its enabling flag are set together, so a refused gradient does not turn the
    // feature on.
    if (j.contains("colorOverLifetime")) {
        eng::Gradient g;
        if (ReadGradient(j["colorOverLifetime"], g)) {
            s.colorOverLifetime = g;
            s.colorOverLifetimeEnabled = true;
        } else {
            // The 8 in this text is written by hand, while ReadGradient tests against
            // eng::Gradient::kMaxKeys; change them together.
            r.Bad("colorOverLifetime",
                  "{\"colors\": [[t, [r, g, b]], ...], \"alphas\": [[t, a], ...]} of up to 8 keys, t and a "
                  "in 0..1");
        }
    }
    Ranged(r, j, "endSizeScale", s.endSizeScale, FloatIn{0, 100});
    Ranged(r, j, "gravity", s.gravity, Vec3In{1000});
    Ranged(r, j, "drag", s.drag, FloatIn{0, 100});
    r.Field(j, "shape", s.shape, ReadShape, "\"point\", \"circle\", \"sphere\" or \"cone\"");
    Ranged(r, j, "shapeRadius", s.shapeRadius, FloatIn{0, 100});
    Ranged(r, j, "coneAngle", s.coneAngle, FloatIn{0, 180});
    r.Field(j, "texture", d.texture, ReadString, "a texture name");
    r.Field(j, "materialColor", d.materialColor, ReadColor, "[r, g, b] or [r, g, b, a] in 0..1");
    Ranged(r, j, "sortingLayer", d.sortingLayer, IntIn{-100000, 100000});
    Ranged(r, j, "sortingOrder", d.sortingOrder, IntIn{-100000, 100000});
    Ranged(r, j, "position", d.position, Vec3In{1000});
    return d;
}

// Names are matched exactly, including case. A new kind needs a branch here, a case in
// MakeTemplate and a mention in the warning text in Parse.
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

// Serves both as a whole effect for unknown names and as a source of systems for broken entries,
// which keep their own customizer and lifetime.
ParticleEffectDefinition ParticleEffectLibrary::DefaultEffect(std::string name) {
    ParticleEffectDefinition e;
    e.name = std::move(name);
    ParticleSystemDefinition s;
    // None of the names MakeTemplate looks up is "burst", so a customizer on an effect that fell
    // back to this system gets null for each of its fields.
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
    // Cleared before parsing, so a failure leaves the library empty and not with the previous
    // effects. Pointers obtained from Find are invalid from here on.
    _effects.clear();
    // The false turns exceptions off; a syntax error comes back as a discarded value, tested next.
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        eng::Log::Error(sourceName + ": " +
                        (j.is_discarded() ? "is not valid JSON" : "must hold an object of effects") +
                        "; every effect falls back to the default burst");
        return false;
    }
    // The json type keeps object keys sorted, so the effects, and with them Names, come in key
    // order and not in file order.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& name = it.key();
        const json& e = it.value();
        // A skipped entry is not stored, so asking Template for it later warns again and gives the
        // default burst.
        if (!e.is_object()) {
            eng::Log::Warning(sourceName + ": " + name + " must be an object; skipped");
            continue;
        }
        ParticleEffectDefinition def;
        def.name = name;
        Reader r{sourceName, name};
        r.Field(e, "customizer", def.customizer, ReadCustomizer,
                "\"none\", \"confetti\", \"gasExplosion\" or \"swordHit\"");
        Ranged(r, e, "lifetime", def.lifetime, FloatIn{0, 600});
        auto systems = e.find("systems");
        if (systems == e.end() || !systems->is_array() || systems->empty()) {
            eng::Log::Warning(sourceName + ": " + name +
                              ".systems: expected a non-empty list; using the default burst");
            def.systems = DefaultEffect(name).systems;
        } else {
            for (size_t i = 0; i < systems->size(); ++i) {
                // The index goes into the path, giving warnings such as "name.systems[1].drag:
                // expected ...".
                Reader sr{sourceName, name + ".systems[" + std::to_string(i) + "]"};
                if (!(*systems)[i].is_object()) {
                    eng::Log::Warning(sourceName + ": " + sr.where + " must be an object; skipped");
                    continue;
                }
                ParticleSystemDefinition sys = ReadSystem((*systems)[i], sr);
                // i is the position in the JSON list, counting skipped entries: in [5, {}] the
                // second entry becomes "system1" although it is the first one stored.
                if (sys.name.empty()) sys.name = "system" + std::to_string(i);
                def.systems.push_back(std::move(sys));
            }
            // Reached with an empty list when every entry was skipped; this keeps each stored
            // effect at one system or more.
            if (def.systems.empty()) def.systems = DefaultEffect(name).systems;
        }
        _effects.push_back(std::move(def));
    }
    // True means only that the text was a JSON object. Single fields or effects may still have
    // been replaced or skipped, and an empty object also succeeds.
    return true;
}

bool ParticleEffectLibrary::Load(const std::filesystem::path& file) {
    std::string text, why;
    if (!eng::ReadRegularFile(file, text, why)) {
        // Matches what Parse does on failure, so an unreadable file does not leave effects from an
        // earlier load in place.
        _effects.clear();
        eng::Log::Error(file.string() + ": " + why + "; every effect falls back to the default burst");
        return false;
    }
    return Parse(text, file.string());
}

// The pointer refers into _effects and lasts only until the next Parse or Load. Names are compared
// exactly.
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

// Yields a template for any name. The fallback carries the requested name, so the template is
// still labelled with what the caller asked for.
eng::ObjectTemplate ParticleEffectLibrary::Template(std::string_view name) const {
    if (const ParticleEffectDefinition* d = Find(name)) return MakeTemplate(*d);
    eng::Log::Warning("ParticleEffectLibrary: no effect named '" + std::string(name) +
                      "'; using the default burst");
    return MakeTemplate(DefaultEffect(std::string(name)));
}

eng::ObjectTemplate ParticleEffectLibrary::MakeTemplate(const ParticleEffectDefinition& definition) {
    // The builder captures its own copy of the definition, so it stays usable after the library is
    // reloaded or destroyed.
    return {definition.name, [def = definition](eng::SceneObject& root) {
                eng::World& world = root.GetWorld();
                auto& textures = world.System<eng::TextureLibrary>();
                std::vector<eng::ParticleSystem*> made;
                for (size_t i = 0; i < def.systems.size(); ++i) {
                    const ParticleSystemDefinition& s = def.systems[i];
                    eng::SceneObject* host = &root;
                    // The first system sits on the root itself and each later one on its own
                    // child. Only the children take the position from their definition.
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
                    // Filled in step with def.systems, so index i means the same system in both;
                    // named depends on this.
                    made.push_back(&ps);
                }
                // If two systems share a name the first one wins. A name that is not found gives
                // null, leaving that customizer field unset.
                auto named = [&](std::string_view n) -> eng::ParticleSystem* {
                    for (size_t i = 0; i < def.systems.size(); ++i)
                        if (def.systems[i].name == n) return made[i];
                    return nullptr;
                };
                // Comes after the loop because the customizers refer to systems that must already
                // exist.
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
                // The delayed destruction is requested while the object is being built, not when
                // it is played. A lifetime of 0 requests none, so the object then stays until
                // something else removes it.
                if (def.lifetime > 0) world.Destroy(root, def.lifetime);
            }};
}

void ParticleEffectLibrary::PlayAll(eng::SceneObject& root) {
    // The systems are spread over the root and its children, so the whole subtree is searched.
    // Play is called on each one found, whatever its playOnEnable says.
    for (eng::ParticleSystem* ps : root.GetComponentsInChildren<eng::ParticleSystem>(true)) ps->Play();
}

}  // namespace effects
