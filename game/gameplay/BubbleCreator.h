// BubbleCreator: the scene's one maker of bubbles. Every bubble of the game (the chain's, the
// cannon's, the level's goal sample) is instantiated from bubbleTemplate here, set up, and
// announced through onBubbleCreated, which is how the chain learns of the cannon's bubbles.
#pragma once

#include "engine/core/ObjectTemplate.h"
#include "game/framework/Singleton.h"
#include "game/gameplay/Bubble.h"
#include "game/gameplay/ListenerList.h"

namespace eng {
class Transform;
}

class BubbleCreator : public korvo::Singleton<BubbleCreator> {
public:
    // (the new bubble, whether it is made for the chain).
    using OnBubbleCreated = bt::ListenerList<Bubble*, bool>;

    OnBubbleCreated onBubbleCreated;
    eng::ObjectTemplate bubbleTemplate;

    // A set-up bubble of `type` as a child of `parent`; null (with an error in the log) when
    // the template is missing or holds no Bubble.
    Bubble* CreateBubble(EBubbleType type, eng::Transform* parent, bool belongsToQueue);
};
