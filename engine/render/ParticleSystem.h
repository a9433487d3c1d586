// A particle system: bursts and a steady rate of particles born at its transform, each with
// a lifetime, speed, size, rotation and colour drawn from ranges, moved by gravity and drag,
// coloured over its life by a gradient, drawn with the system's material (its colour tints
// every particle; effects set it to a bubble's colour). Particles live in world space: once
// born they do not follow the transform.
//
// It runs on scaled time (a time scale of 0 freezes it) and draws its random numbers from
// eng::Random, so a seeded run repeats exactly. The draw list advances it in the draw phase;
// Simulate() does the same by hand. Particle storage is reserved up to maxParticles on the
// first emission and reused after that: a steady frame allocates nothing.
#pragma once

#include <span>
#include <vector>

#include "engine/math/Rgba.h"
#include "engine/math/Vec3.h"
#include "engine/render/Drawable.h"
#include "engine/render/Gradient.h"
#include "engine/render/Material.h"

namespace eng {

// A value picked uniformly between min and max (both included) for each particle.
struct FloatRange {
    float min = 0;
    float max = 0;

    constexpr FloatRange() = default;
    constexpr FloatRange(float v) : min(v), max(v) {}  // NOLINT: a single value is a range
    constexpr FloatRange(float lo, float hi) : min(lo), max(hi) {}
    float Pick() const;
    constexpr bool operator==(const FloatRange&) const = default;
};

// Where particles are born and which way they go:
//   Point   at the centre, in random directions of the screen plane
//   Circle  inside a disc of `shapeRadius` in the screen plane, outward
//   Sphere  inside a ball of `shapeRadius`, outward in 3D
//   Cone    along the transform's up axis, spread by ±coneAngle degrees in the screen plane,
//           from a segment of ±shapeRadius along the transform's right axis
enum class ParticleShape : uint8_t { Point, Circle, Sphere, Cone };

struct ParticleSettings {
    float duration = 1;         // seconds of one emission cycle
    bool looping = false;       // start the cycle again at its end
    bool playOnEnable = false;  // Play() whenever the component becomes enabled
    int burstCount = 0;         // particles at the start of each cycle
    float rateOverTime = 0;     // particles per second through the cycle
    int maxParticles = 200;     // births beyond this many alive are dropped
    FloatRange startLifetime{1};
    FloatRange startSpeed{2};
    FloatRange startSize{0.2f};
    FloatRange startRotation{0};  // degrees
    FloatRange angularSpeed{0};   // degrees per second
    Rgba startColor = Rgba::White();
    // When set, each particle's start colour is a random blend of startColor and startColorMax.
    bool randomStartColor = false;
    Rgba startColorMax = Rgba::White();
    bool colorOverLifetimeEnabled = false;
    Gradient colorOverLifetime;  // multiplies the start colour over 0..1 of a particle's life
    float endSizeScale = 1;      // size at the end of life, as a multiple of the start size
    Vec3 gravity{0, 0, 0};       // world units per second squared
    float drag = 0;              // fraction of speed lost per second
    ParticleShape shape = ParticleShape::Circle;
    float shapeRadius = 0;
    float coneAngle = 25;
};

class ParticleSystem : public Drawable {
public:
    struct Particle {
        Vec3 position;
        Vec3 velocity;
        float age = 0;
        float lifetime = 1;
        float startSize = 0;
        float size = 0;
        float rotation = 0;
        float angularSpeed = 0;
        Rgba startColor = Rgba::White();
        Rgba color = Rgba::White();
    };

    ParticleSystem() = default;
    explicit ParticleSystem(const ParticleSettings& settings) : _settings(settings) {}

    ParticleSettings& Settings() { return _settings; }
    const ParticleSettings& Settings() const { return _settings; }
    void SetSettings(const ParticleSettings& settings) { _settings = settings; }
    // A single start colour (no random blend).
    void SetStartColor(const Rgba& c);
    // Turns the colour-over-lifetime on with this gradient.
    void SetColorOverLifetime(const Gradient& g);

    // The particles' material (the renderer's own instance).
    Material& GetMaterial() { return _material; }
    const Material& GetMaterial() const { return _material; }
    void SetMaterial(const Material& m) { _material = m; }

    // Starts an emission cycle; does nothing while one runs.
    void Play();
    // Ends emission; particles already born live out their lives.
    void Stop();
    // Removes every particle at once.
    void Clear();
    // In an emission cycle (Play until Stop or the end of a cycle that does not loop).
    bool IsPlaying() const { return _emitting; }
    // Emitting, or particles still alive.
    bool IsAlive() const { return _emitting || !_particles.empty(); }
    // Seconds into the current cycle.
    float CycleTime() const { return _elapsed; }

    // Births `count` particles now at the transform, whether playing or not.
    void Emit(int count);
    // One step of `dt` seconds: ageing, motion, then emission. A step of 0 changes nothing.
    void Simulate(float dt);

    int ParticleCount() const { return int(_particles.size()); }
    std::span<const Particle> Particles() const { return _particles; }

    void OnEnabled() override;
    void Advance(float dt, double now) override;
    void CollectDraw(DrawList& out) override;

private:
    void Birth();

    ParticleSettings _settings;
    Material _material;
    std::vector<Particle> _particles;
    float _elapsed = 0;
    float _rateCarry = 0;  // fractional births owed by the rate
    bool _emitting = false;
    bool _burstDone = false;
};

}  // namespace eng
