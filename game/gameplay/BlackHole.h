// The trigger at the end of a track: every chain bubble that touches it raises
// onBubbleEntered, which the level turns into a loss. Flying shots pass it unreported.
#pragma once

#include "engine/core/Component.h"
#include "game/gameplay/ListenerList.h"

class BlackHole : public eng::Component {
public:
    bt::ListenerList<> onBubbleEntered;

    void OnTriggerContact(eng::Collider& other) override;
};
