// The hint of the first level whose cannon stands in the middle: there a shot flies the way
// the finger drags, not toward where it touches, which nothing else tells the player. A short
// outlined caption under the cannon says so from the start of play until the first shot
// leaves, or for a few seconds.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

class CustomLevel;

namespace scenes {

class CenteredAimHint final : public eng::Component {
public:
    static constexpr const char* kText = "Drag anywhere:\nthe shot flies the way you drag";
    static constexpr float kSeconds = 8.0f;
    static constexpr float kFadeSeconds = 0.4f;

    eng::Ref<CustomLevel> level;
    // The caption (a TextLabel with its outline copies), shown while the hint runs.
    eng::Ref<eng::SceneObject> caption;

    bool Showing() const;
    bool Ended() const { return _ended; }

    // Builds the caption under the level's cannon.
    static CenteredAimHint& Create(eng::World& world, CustomLevel& level);

    void OnUpdate() override;

private:
    float _shown = 0;
    bool _ended = false;
};

}  // namespace scenes
