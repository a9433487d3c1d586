// Contact passes and ray casts over a level-sized scene: four thick edge boxes, a field of
// bubbles with bodies, and a few shots that move every frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Body.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/SphereCollider.h"

namespace {

// Builds the world the benchmarks below share in form, each making its own. movers and bubbles
// point at transforms the world owns, so they are valid only while the scene lives. count includes
// the four edges and must be at least 4 + moving: 300 with 5 shots leaves 291 chain bubbles.
struct Scene {
    eng::World world;
    std::vector<eng::Transform*> movers;
    std::vector<eng::Transform*> bubbles;

    // `count` colliders in all, `moving` of them shots.
    Scene(int count, int moving) {
        eng::Log::SetConsoleEnabled(false);
        // Seeded before the first draw, so shot positions here, and the velocities and ray
        // directions the benchmarks draw afterwards, are the same on every run.
        eng::Random::Seed(7);
        // Each entry is a centre and a size. The inner faces lie at x = 10.4 - 10 / 2 = 5.4 and y
        // = 14.6 - 10 / 2 = 9.6, and their negatives; the wrap test in the contact benchmark uses
        // the same two numbers.
        const eng::Vec3 edges[4][2] = {{{-10.4f, 0, 0}, {10, 60, 40}},
                                       {{10.4f, 0, 0}, {10, 60, 40}},
                                       {{0, 14.6f, 0}, {60, 10, 40}},
                                       {{0, -14.6f, 0}, {60, 10, 40}}};
        for (const auto& e : edges) {
            eng::SceneObject& o = world.CreateObject("Edge");
            o.GetTransform().SetPosition(e[0]);
            o.AddComponent<eng::BoxCollider>(e[1]);
        }
        // Bubbles along a spiral track, one diameter apart, like a long chain.
        // The chain's bubbles are children of the chain's object, as in a level.
        int chain = count - 4 - moving;
        eng::SceneObject& queue = world.CreateObject("BubbleQueue");
        // Off the origin, so the bubbles' local and world positions differ.
        queue.GetTransform().SetPosition({0.1f, -0.2f, 0});
        for (int i = 0; i < chain; ++i) {
            // The radius grows from 1.0 to 4.48 over 291 bubbles. With the stretch below, x stays
            // under 5.38 and y under 8.96, just inside the edges.
            float a = 0.05f * float(i), r = 1.0f + 0.012f * float(i);
            eng::SceneObject& o = world.CreateObject("Bubble", &queue.GetTransform());
            o.GetTransform().SetPosition({r * std::cos(a) * 1.2f, r * std::sin(a) * 2.0f, 0});
            o.AddComponent<eng::SphereCollider>(0.12f);
            o.AddComponent<eng::Body>();
            bubbles.push_back(&o.GetTransform());
        }
        for (int i = 0; i < moving; ++i) {
            eng::SceneObject& o = world.CreateObject("Shot");
            // Shots start in a row near the bottom, inside the side edges.
            o.GetTransform().SetPosition({eng::Random::Range(-5.0f, 5.0f), -9.0f, 0});
            o.AddComponent<eng::SphereCollider>(0.25f);
            o.AddComponent<eng::Body>();
            movers.push_back(&o.GetTransform());
        }
    }
};

void BM_ContactPass300Colliders5Moving(benchmark::State& state) {
    Scene scene(300, 5);
    auto& physics = scene.world.System<eng::PhysicsSystem>();
    std::vector<eng::Vec3> velocity;
    for (size_t i = 0; i < scene.movers.size(); ++i)
        velocity.push_back({eng::Random::Range(-0.3f, 0.3f), eng::Random::Range(0.2f, 0.5f), 0});
    for (auto _ : state) {
        // Shots fly up across the field and wrap around at the top.
        for (size_t i = 0; i < scene.movers.size(); ++i) {
            // Velocity is in units per iteration, not per second. Climbing from -9 to past 9.6
            // takes a shot between about 38 and 93 iterations, unless it leaves by the side first.
            eng::Vec3 p = scene.movers[i]->Position() + velocity[i];
            bool wrap = p.y > 9.6f || std::fabs(p.x) > 5.4f;
            if (wrap) p = {eng::Random::Range(-5.0f, 5.0f), -9.0f, 0};
            scene.movers[i]->SetPosition(p);
            // A wrapped shot has jumped rather than flown, so its sweep is reset, and only after
            // the new position is set. Without this the jump could count as a path across the
            // field.
            if (wrap) scene.movers[i]->Owner().GetComponent<eng::Collider>()->ResetSweep();
        }
        // Runs the contact phase alone, so the rest of a world step is not in the figure.
        physics.RunPhase(scene.world, eng::Phase::Contacts);
    }
}
BENCHMARK(BM_ContactPass300Colliders5Moving)->Unit(benchmark::kMicrosecond);

// The game's worst case: the whole chain rolls every frame.
void BM_ContactPass300CollidersAllRolling(benchmark::State& state) {
    Scene scene(300, 5);
    auto& physics = scene.world.System<eng::PhysicsSystem>();
    float shift = 0;
    for (auto _ : state) {
        shift += 0.001f;
        // Each bubble is moved through its own transform, not through the parent, so every one of
        // them has a new position when the pass runs. The five shots stay still here.
        for (eng::Transform* t : scene.bubbles)
            t->SetPosition(t->Position() + eng::Vec3{shift * 0.01f, 0, 0});
        physics.RunPhase(scene.world, eng::Phase::Contacts);
    }
}
BENCHMARK(BM_ContactPass300CollidersAllRolling)->Unit(benchmark::kMicrosecond);

void BM_Raycast300Colliders(benchmark::State& state) {
    Scene scene(300, 5);
    auto& physics = scene.world.System<eng::PhysicsSystem>();
    std::vector<eng::Vec3> dirs;
    // Directions are drawn ahead of the loop to keep random numbers and trigonometry out of the
    // timing. Angles from 20 to 160 degrees all point upward, into the field.
    for (int i = 0; i < 64; ++i) {
        float a = eng::Random::Range(20.0f, 160.0f) * eng::kDegToRad;
        dirs.push_back({std::cos(a), std::sin(a), 0});
    }
    size_t k = 0;
    int hits = 0;
    for (auto _ : state) {
        eng::RaycastHit hit;
        // The mask cycles through the 64 directions (k = 64 gives 0 again) and works only while
        // their number is a power of two, one more than the mask. The results are summed for the
        // hit rate below.
        hits += physics.Raycast({0, -8.5f, 0}, dirs[k++ & 63], hit);
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hitRate"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_Raycast300Colliders)->Unit(benchmark::kNanosecond);

}  // namespace
