// HapticsSystem: the world's haptics service, holding the installed HapticsBackend (the
// recording one unless another is installed). It runs in no phase; it only keeps the backend.
//
//   world.System<eng::HapticsSystem>().InstallBackend(std::make_unique<MyHaptics>());
#pragma once

#include <array>
#include <memory>

#include "engine/audio/HapticsBackend.h"
#include "engine/core/World.h"

namespace eng {

class HapticsSystem final : public WorldSystem {
public:
    static constexpr std::array<Phase, 0> kPhases{};

    explicit HapticsSystem(World& world);
    void RunPhase(World&, Phase) override {}

    HapticsBackend& Backend() { return *_backend; }
    // The recording backend, or null when another one is installed.
    RecordingHaptics* Recorder() { return _recorder; }
    // Null puts a fresh recording backend back.
    void InstallBackend(std::unique_ptr<HapticsBackend> backend);

private:
    World& _world;
    std::unique_ptr<HapticsBackend> _backend;
    RecordingHaptics* _recorder = nullptr;
};

}  // namespace eng
