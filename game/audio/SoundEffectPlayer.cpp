// A component that plays one sound on request.
#include "game/audio/SoundEffectPlayer.h"

#include "game/audio/SoundManager.h"

namespace korvo {

void SoundEffectPlayer::Play() {
    if (SoundManager* m = SoundManager::instance()) m->play(clipId, 1.0f, false);
}

}  // namespace korvo
