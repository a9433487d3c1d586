// BubbleCreator: instantiation, setup and the creation announcement.
#include "game/gameplay/BubbleCreator.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

// Makes a bubble from the template; either failure is logged and returns null before listeners
// hear of it.
Bubble* BubbleCreator::CreateBubble(EBubbleType type, eng::Transform* parent, bool belongsToQueue) {
    if (!bubbleTemplate) {
        eng::Log::Error("BubbleCreator has no bubble template: no bubble made");
        return nullptr;
    }
    eng::SceneObject& obj = GetWorld().Instantiate(bubbleTemplate, parent);
    Bubble* bubble = obj.GetComponent<Bubble>();
    if (!bubble) {
        eng::Log::Error("BubbleCreator's bubble template holds no Bubble component: no bubble made");
        // The instance is already in the world, so returning alone would leave it there.
        eng::Destroy(obj);
        return nullptr;
    }
    bubble->Setup(type);
    // Setup has run, so listeners can already read the bubble's value.
    if (!onBubbleCreated.Empty()) onBubbleCreated.Invoke(bubble, belongsToQueue);
    return bubble;
}
