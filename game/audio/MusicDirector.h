// Starts the music and stops it as the player's sound setting allows: with "music and effects"
// the music loop plays, under any other setting it fades out (SoundManager's own fade) and
// stops. It sits on the sound manager's object and, like it, survives scene loads.
#pragma once

#include "engine/core/Component.h"

namespace bt {

class MusicDirector final : public eng::Component {
public:
    void OnUpdate() override;
};

}  // namespace bt
