// Particle emission and simulation.
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/math/MathUtil.h"
#include "engine/render/DrawList.h"

namespace eng {

float FloatRange::Pick() const {
    // Always draw, even for a fixed value, so that changing a range never shifts the numbers
    // that every later particle gets.
    float t = Random::Value();
    // A range of 2 to 6 with t = 0.25 gives 3; a single value has equal ends, so t has no effect.
    return min + (max - min) * t;
}

namespace {

// Draws points in the enclosing cube until one falls inside the ball, which spreads them evenly
// through its volume. The count of random numbers used therefore varies from call to call.
Vec3 InsideUnitSphere() {
    for (;;) {
        Vec3 p{Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f)};
        if (p.LengthSquared() <= 1.0f) return p;
    }
}

Vec2 InsideUnitCircle() {
    for (;;) {
        Vec2 p{Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f)};
        if (p.LengthSquared() <= 1.0f) return p;
    }
}

// An offset too close to zero has no usable direction to normalise, so the fallback stands in for
// it.
Vec3 DirectionOf(const Vec3& offset, Vec3 fallback) {
    return offset.LengthSquared() > 1e-10f ? offset.Normalized() : fallback;
}

}  // namespace

void ParticleSystem::SetStartColor(const Rgba& c) {
    _settings.startColor = c;
    _settings.randomStartColor = false;
}

void ParticleSystem::SetColorOverLifetime(const Gradient& g) {
    _settings.colorOverLifetimeEnabled = true;
    _settings.colorOverLifetime = g;
}

// Only resets the cycle; the burst comes with the next Simulate. The early return keeps a running
// cycle's time and its owed births.
void ParticleSystem::Play() {
    if (_emitting) return;
    _emitting = true;
    _elapsed = 0;
    _rateCarry = 0;
    _burstDone = false;
}

void ParticleSystem::Stop() {
    _emitting = false;
}

void ParticleSystem::Clear() {
    _particles.clear();
}

void ParticleSystem::OnEnabled() {
    if (_settings.playOnEnable) Play();
}

void ParticleSystem::Emit(int count) {
    // Births past the cap are dropped anyway: a huge count must not cost a loop.
    const int room = std::max(0, _settings.maxParticles) - int(_particles.size());
    // With a cap of 200 and 190 alive, a request for 50 births 10. If the cap was lowered below
    // the number alive, room is negative and the loop does not run.
    count = std::min(count, room);
    for (int i = 0; i < count; ++i) Birth();
}

void ParticleSystem::Birth() {
    int cap = std::max(0, _settings.maxParticles);
    if (int(_particles.size()) >= cap) return;
    if (_particles.capacity() < size_t(cap)) _particles.reserve(size_t(cap));

    const Transform& t = GetTransform();
    Vec3 origin = t.Position();
    Vec3 offset, direction;
    float radius = std::max(0.0f, _settings.shapeRadius);
    switch (_settings.shape) {
        case ParticleShape::Point: {
            float a = Random::Range(0.0f, 2 * kPi);
            direction = {std::cos(a), std::sin(a), 0};
            break;
        }
        case ParticleShape::Circle: {
            Vec2 p = InsideUnitCircle();
            offset = Vec3(p * radius);
            float a = Random::Range(0.0f, 2 * kPi);
            // The direction comes from p, not from the scaled offset, so with a radius of 0 the
            // particles start at the centre yet still fly out in different directions.
            direction = DirectionOf(Vec3(p), {std::cos(a), std::sin(a), 0});
            break;
        }
        case ParticleShape::Sphere: {
            Vec3 p = InsideUnitSphere();
            offset = p * radius;
            direction = DirectionOf(p, Vec3::Up());
            break;
        }
        case ParticleShape::Cone: {
            offset = t.Right() * (Random::Range(-1.0f, 1.0f) * radius);
            float spread = Random::Range(-_settings.coneAngle, _settings.coneAngle);
            // The spread turns about the local z axis first, then the transform's rotation
            // applies, so the cone follows the transform.
            direction = (t.Rotation() * Quat::AxisAngle({0, 0, 1}, spread)) * Vec3::Up();
            break;
        }
    }
    Particle p;
    p.position = origin + offset;
    // The floor keeps age / lifetime finite in Simulate. The order of the picks from here on
    // decides which random number each property gets, so reordering them changes a seeded run.
    p.lifetime = std::max(1e-3f, _settings.startLifetime.Pick());
    p.velocity = direction * _settings.startSpeed.Pick();
    p.startSize = std::max(0.0f, _settings.startSize.Pick());
    p.size = p.startSize;
    p.rotation = _settings.startRotation.Pick();
    p.angularSpeed = _settings.angularSpeed.Pick();
    // The blend draws a random number only when it is enabled, so switching it shifts the numbers
    // of later picks.
    p.startColor = _settings.randomStartColor
                       ? Rgba::Lerp(_settings.startColor, _settings.startColorMax, Random::Value())
                       : _settings.startColor;
    // Evaluated at life 0 so that a particle drawn before its first step already has the right
    // colour.
    p.color = _settings.colorOverLifetimeEnabled ? p.startColor * _settings.colorOverLifetime.Evaluate(0)
                                                 : p.startColor;
    _particles.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
    // Written as a negation so that a NaN step is turned away along with zero and negative ones.
    if (!(dt > 0)) return;
    // Age and move; the dead are swapped out, which keeps the vector's storage.
    float keep = std::max(0.0f, 1.0f - _settings.drag * dt);
    // i advances only past a survivor: a dead particle's slot takes the last one, which must be
    // aged at the same index. Particle order is therefore not kept.
    for (size_t i = 0; i < _particles.size();) {
        Particle& p = _particles[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            p = _particles.back();
            _particles.pop_back();
            continue;
        }
        p.velocity += _settings.gravity * dt;
        // With a drag of 2 and a step of 0.1, keep is 0.8. Its clamp at 0 stops a long step from
        // reversing the velocity.
        p.velocity *= keep;
        p.position += p.velocity * dt;
        p.rotation += p.angularSpeed * dt;
        float life = p.age / p.lifetime;
        // An endSizeScale of 0.5 gives 0.75 of the start size at half life.
        p.size = p.startSize * LerpUnclamped(1.0f, _settings.endSizeScale, life);
        p.color = _settings.colorOverLifetimeEnabled
                      ? p.startColor * _settings.colorOverLifetime.Evaluate(life)
                      : p.startColor;
        ++i;
    }
    if (!_emitting) return;

    // Emission follows ageing, so particles born in this step stay at age 0 until the next one.
    if (!_burstDone) {
        Emit(_settings.burstCount);
        _burstDone = true;
    }
    // Whole births are taken out at once: at a huge rate (or a long, fast frame) the carry
    // is too large for subtracting 1 to change it.
    _rateCarry += std::max(0.0f, _settings.rateOverTime) * dt;
    // An infinite or NaN carry would never recover by subtraction, so it starts again from zero.
    if (!std::isfinite(_rateCarry)) _rateCarry = 0;
    // A rate of 25 over a step of 0.1 adds 2.5: two births now, and 0.5 is kept for later steps.
    if (_rateCarry >= 1.0f) {
        const float whole = std::floor(_rateCarry);
        _rateCarry -= whole;
        // Capped while still a float, because converting a value too large for int is undefined.
        Emit(int(std::min(whole, float(std::max(0, _settings.maxParticles)))));
    }
    _elapsed += dt;
    float duration = std::max(1e-3f, _settings.duration);
    if (_elapsed >= duration) {
        if (_settings.looping) {
            // The remainder keeps the cycle in time: 2.5 seconds into a cycle of 1 becomes 0.5.
            // The next cycle's burst is emitted here, once per step however many cycles passed, as
            // _burstDone stays set until Play.
            _elapsed = std::fmod(_elapsed, duration);
            Emit(_settings.burstCount);
        } else {
            _emitting = false;
        }
    }
}

void ParticleSystem::Advance(float dt, double /*now*/) {
    Simulate(dt);
}

void ParticleSystem::CollectDraw(DrawList& out) {
    if (_particles.empty()) return;
    DrawItem item = MaterialItem(DrawKind::Particles, _material);
    item.position = GetTransform().Position();
    item.z = item.position.z;
    // Taken before the particles are appended, so that first and count cover just this system's
    // particles.
    item.first = out.ParticleCount();
    item.count = uint32_t(_particles.size());
    for (const Particle& p : _particles) out.AddParticle({p.position, p.size, p.rotation, p.color});
    out.Add(item);
}

}  // namespace eng
