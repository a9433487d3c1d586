// TrackPathHolder: the component that carries a level's track path on the track's scene
// object. Bubbles and the chain hold it through a Ref, so a path that goes away with its
// track never dangles; without a path every query answers a safe value (distance 0, the
// origin) and the owner logs nothing further.
#pragma once

#include <optional>

#include "engine/core/Component.h"
#include "engine/path/TrackPath.h"

class TrackPathHolder : public eng::Component {
public:
    TrackPathHolder() = default;
    explicit TrackPathHolder(eng::TrackPath path) : _path(std::move(path)) {}

    void SetPath(eng::TrackPath path) { _path = std::move(path); }
    bool HasPath() const { return _path.has_value(); }
    // Null while no path is set.
    const eng::TrackPath* Path() const { return _path ? &*_path : nullptr; }

    float Length() const { return _path ? _path->Length() : 0.0f; }
    eng::Vec3 PointAt(float distance, eng::TrackPath::EndMode mode) const {
        return _path ? _path->PointAt(distance, mode) : eng::Vec3{};
    }
    float ClosestDistance(const eng::Vec3& point) const {
        return _path ? _path->ClosestDistance(point) : 0.0f;
    }

private:
    std::optional<eng::TrackPath> _path;
};
