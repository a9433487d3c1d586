// The haptics switch: maps the game's feedback kinds onto the engine's patterns.
#include "game/audio/HapticsWrapper.h"

#include <optional>

#include "engine/audio/HapticsSystem.h"
#include "engine/core/World.h"

namespace korvo {

namespace {
// Requests pass through two gates before they reach the haptics backend: Haptic checks the switch
// and the current world, then PatternOf picks the engine pattern. An empty optional means there is
// nothing to play, so the backend is not called.
std::optional<eng::HapticPattern> PatternOf(HapticsWrapper::Korvo_HapticTypes type) {
    using T = HapticsWrapper::Korvo_HapticTypes;
    using P = eng::HapticPattern;
    switch (type) {
        case T::Selection:
            return P::Selection;
        case T::Success:
            return P::NotifySuccess;
        case T::Warning:
            return P::NotifyWarning;
        case T::Failure:
            return P::NotifyFailure;
        case T::LightImpact:
            return P::ImpactLight;
        case T::MediumImpact:
            return P::ImpactMedium;
        case T::HeavyImpact:
            return P::ImpactHeavy;
        case T::RigidImpact:
            return P::ImpactRigid;
        case T::SoftImpact:
            return P::ImpactSoft;
        case T::None:
            return std::nullopt;
    }
    // Reached only by a value outside the enumeration, such as a cast from 10, which then plays
    // nothing.
    return std::nullopt;
}
}  // namespace

void HapticsWrapper::Haptic(Korvo_HapticTypes type) {
    // Tested before World::Current() is used below; a request without a world is dropped, not kept
    // for later.
    if (!_isEnabled || !eng::World::HasCurrent()) return;
    if (auto pattern = PatternOf(type))
        eng::World::Current().System<eng::HapticsSystem>().Backend().PlayPattern(*pattern);
}

}  // namespace korvo
