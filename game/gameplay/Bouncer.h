// Bouncer: the component of a side wall. A flying bubble that touches it bounces (or bursts
// after its last allowed bounce); other bubbles ignore the wall.
#pragma once

#include "engine/core/Component.h"

class Bouncer : public eng::Component {
public:
    void OnTriggerContact(eng::Collider& other) override;
};
