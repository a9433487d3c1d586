// AudioSystem: owns and updates the world's audio backend.
#include "engine/audio/AudioSystem.h"

namespace eng {

AudioSystem::AudioSystem(World& world) : _world(world) {
    // Needs _world already set, since the recorder takes the world's clock. This raises
    // _generation to 2, while a source starts at 0.
    InstallBackend(nullptr);
}

AudioSystem::~AudioSystem() = default;

void AudioSystem::RunPhase(World& world, Phase /*phase*/) {
    _backend->Update(world.Clock());
}

void AudioSystem::InstallBackend(std::unique_ptr<AudioBackend> backend) {
    if (backend) {
        _recorder = nullptr;
        _backend = std::move(backend);
    } else {
        auto recorder = std::make_unique<RecordingAudioBackend>(&_world.Clock());
        // The plain pointer must be taken before the move empties the local one.
        _recorder = recorder.get();
        _backend = std::move(recorder);
    }
    ++_generation;
}

}  // namespace eng
