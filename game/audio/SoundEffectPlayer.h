// korvo::SoundEffectPlayer: plays one configured sound when a scene event (a button, an
// animation) calls Play(). Without a sound manager it does nothing.
#pragma once

#include "engine/core/Component.h"
#include "game/audio/SoundClipId.h"

namespace korvo {

class SoundEffectPlayer : public eng::Component {
public:
    explicit SoundEffectPlayer(SoundClipId id = SoundClipId::BUTTON_CLICK) : clipId(id) {}

    void Play();

    SoundClipId clipId;
};

}  // namespace korvo
