// Body: the marker that makes an object's colliders report contacts. A pair of colliders is
// tested only when at least one of the two objects carries an active, enabled Body; two
// walls, or a wall and a bare trigger, never report each other.
#pragma once

#include "engine/core/Component.h"

namespace eng {

class Body final : public Component {
public:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    void RefreshColliders();
};

}  // namespace eng
