// AudioSystem: the world's audio service. It owns the installed backend (the recording one
// unless another is installed, so a test needs no set-up and is silent) and updates it once a
// frame, at the start of the frame, before any component plays or polls.
//
//   world.System<eng::AudioSystem>().InstallBackend(std::make_unique<MyBackend>());
//
// Installing a backend drops the voices of the previous one; every AudioSource notices the
// change and makes a new voice on its next call, so sources never hold a stale voice id.
#pragma once

#include <memory>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/World.h"

namespace eng {

class AudioSystem final : public WorldSystem {
public:
    static constexpr Phase kPhases[] = {Phase::Input};

    explicit AudioSystem(World& world);
    ~AudioSystem() override;

    void RunPhase(World& world, Phase phase) override;

    AudioBackend& Backend() { return *_backend; }
    // The recording backend, or null when another one is installed.
    RecordingAudioBackend* Recorder() { return _recorder; }
    // Null puts a fresh recording backend back.
    void InstallBackend(std::unique_ptr<AudioBackend> backend);
    // Changes whenever a backend is installed; sources compare it with the one of their voice.
    uint32_t Generation() const { return _generation; }

private:
    World& _world;
    std::unique_ptr<AudioBackend> _backend;
    RecordingAudioBackend* _recorder = nullptr;
    uint32_t _generation = 1;
};

}  // namespace eng
