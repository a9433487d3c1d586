// Making tweens. Each function starts a tween on the target's world that moves one value from
// where it is when the tween starts (after its delay, or when its sequence reaches it) to the
// given end, over `seconds` of scaled time, eased by OutQuad unless told otherwise. Tweens start
// counting on the frame after the one they were made in, like task waits and delayed calls.
//
// Transform tweens write local values except MoveTo and FollowPath, which write the world
// position. Every tween dies, without its callback, when its target is destroyed.
#pragma once

#include <functional>
#include <span>

#include "engine/math/Rgba.h"
#include "engine/math/Vec3.h"
#include "engine/tween/Tween.h"

namespace eng {

class World;

namespace Tweens {

Tween MoveTo(Transform& target, const Vec3& worldPosition, float seconds);
Tween MoveLocalTo(Transform& target, const Vec3& localPosition, float seconds);
Tween MoveLocalZTo(Transform& target, float localZ, float seconds);
Tween ScaleTo(Transform& target, const Vec3& localScale, float seconds);
inline Tween ScaleTo(Transform& target, float uniformScale, float seconds) {
    return ScaleTo(target, Vec3{uniformScale, uniformScale, uniformScale}, seconds);
}
Tween ScaleYTo(Transform& target, float localScaleY, float seconds);

// A float read through `get` when the tween starts and written through `set` every frame.
Tween Float(TweenTarget target, std::function<float()> get, std::function<void(float)> set, float to,
            float seconds);
// A colour from `from` to `to`, written through `set` every frame (channels held in 0..1).
Tween Color(TweenTarget target, const Rgba& from, const Rgba& to, std::function<void(Rgba)> set,
            float seconds);

// Moves the world position along a Catmull-Rom path through `points` (copied), sampled
// `resolution` times per segment, at a constant speed along its length: the eased progress is
// the fraction of the length covered. The path starts at the first point, not where the target is.
Tween FollowPath(Transform& target, std::span<const Vec3> points, float seconds, int resolution = 10);

// An empty sequence in the current world; with a target, it dies with that target.
Sequence NewSequence();
Sequence NewSequence(TweenTarget target);
Sequence NewSequence(World& world);

}  // namespace Tweens
}  // namespace eng
