// The tween makers: each fills a pooled record of the target's world's runner.
#include "engine/tween/Tweens.h"

#include "engine/core/Log.h"
#include "engine/tween/TweenRunner.h"

namespace eng::Tweens {

namespace {
// Each maker asks the TweenRunner of the target's world for a record of the right kind, writes the
// end value and whatever reaches the target, and hands back a handle. Make is the common path when
// there is a target, and MakeTransform adds the transform and end vector shared by the move and
// scale makers. The kind tells which fields of the record count, so kind and fields must be chosen
// together.
World& WorldOf(const TweenTarget& t) {
    // The object wins when both pointers are set. One of them must be set, since the component is
    // followed without a check.
    return t.object ? t.object->GetWorld() : t.component->GetWorld();
}

TweenRecord& Make(TweenKind kind, const TweenTarget& target, float seconds) {
    return WorldOf(target).System<TweenRunner>().Create(kind, &target, seconds);
}

Tween MakeTransform(TweenKind kind, Transform& t, const Vec3& to, float seconds) {
    TweenRecord& r = Make(kind, TweenTarget(t), seconds);
    r.transform = &t;
    r.to = to;
    return TweenRunner::HandleOf(r);
}
}  // namespace

Tween MoveTo(Transform& target, const Vec3& worldPosition, float seconds) {
    return MakeTransform(TweenKind::Position, target, worldPosition, seconds);
}

Tween MoveLocalTo(Transform& target, const Vec3& localPosition, float seconds) {
    return MakeTransform(TweenKind::LocalPosition, target, localPosition, seconds);
}

Tween MoveLocalZTo(Transform& target, float localZ, float seconds) {
    // A single-axis end travels in x of `to`, whichever axis the kind writes: a localZ of 5 is
    // stored as {5, 0, 0}.
    return MakeTransform(TweenKind::LocalZ, target, {localZ, 0, 0}, seconds);
}

Tween ScaleTo(Transform& target, const Vec3& localScale, float seconds) {
    return MakeTransform(TweenKind::Scale, target, localScale, seconds);
}

Tween ScaleYTo(Transform& target, float localScaleY, float seconds) {
    return MakeTransform(TweenKind::ScaleY, target, {localScaleY, 0, 0}, seconds);
}

Tween Float(TweenTarget target, std::function<float()> get, std::function<void(float)> set, float to,
            float seconds) {
    TweenRecord& r = Make(TweenKind::Float, target, seconds);
    r.getFloat = std::move(get);
    r.setFloat = std::move(set);
    // As with the single-axis transforms, the scalar end sits in x.
    r.to = {to, 0, 0};
    return TweenRunner::HandleOf(r);
}

Tween Color(TweenTarget target, const Rgba& from, const Rgba& to, std::function<void(Rgba)> set,
            float seconds) {
    TweenRecord& r = Make(TweenKind::Color, target, seconds);
    // The start is the caller's here, so this kind needs no getter.
    r.fromColor = from;
    r.toColor = to;
    r.setColor = std::move(set);
    return TweenRunner::HandleOf(r);
}

Tween FollowPath(Transform& target, std::span<const Vec3> points, float seconds, int resolution) {
    // Without points the tween still runs its time out and completes, so that whatever waits
    // for the flight goes on; it just moves nothing.
    if (points.empty()) Log::Warning("Tweens: a path without points; the object stays where it is");
    TweenRecord& r = Make(TweenKind::Path, TweenTarget(target), seconds);
    r.transform = &target;
    r.path.Build(points, resolution);
    return TweenRunner::HandleOf(r);
}

Sequence NewSequence() {
    return NewSequence(World::Current());
}

Sequence NewSequence(World& world) {
    // No target ties this sequence to an object's life, which is why the world has to be named.
    return TweenRunner::SequenceOf(world.System<TweenRunner>().Create(TweenKind::Sequence, nullptr, 0));
}

Sequence NewSequence(TweenTarget target) {
    return TweenRunner::SequenceOf(Make(TweenKind::Sequence, target, 0));
}

}  // namespace eng::Tweens
