// Bouncer: hands a wall contact to the bubble that touched the wall.
#include "game/gameplay/Bouncer.h"

#include "engine/physics/Collider.h"
#include "game/gameplay/Bubble.h"

void Bouncer::OnTriggerContact(eng::Collider& other) {
    if (Bubble* b = Bubble::FindOnObjectOrParents(other.Owner())) b->Bounce();
}
