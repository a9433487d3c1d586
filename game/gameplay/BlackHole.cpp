// The black hole's contact test: chain bubbles only.
#include "game/gameplay/BlackHole.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "game/gameplay/Bubble.h"

// Resolves a contact to the bubble on the collider's object or its nearest parent, then notifies
// listeners.
void BlackHole::OnTriggerContact(eng::Collider& other) {
    Bubble* bubble = Bubble::FindOnObjectOrParents(other.Owner());
    // Membership outlasts the chain itself, so stopped members count too.
    if (!bubble || !bubble->IsInQueue()) return;
    eng::Log::Info("BlackHole touched by " + other.Owner().Name());
    if (!onBubbleEntered.Empty()) onBubbleEntered.Invoke();
}
