// The running figure's walk along the track path.
#include "game/gameplay/Indy.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/gameplay/TrackPathHolder.h"

// Moves its object along the given path by adding speed times frame time to a travelled distance,
// and waits without moving or counting distance until a path is present.
void Indy::Setup(TrackPathHolder* path) {
    _path = path;
}

void Indy::OnStarted() {
    _distanceCovered = startingPos;
}

void Indy::OnUpdate() {
    TrackPathHolder* holder = _path.Get();
    if (!holder || !holder->Path()) return;
    _distanceCovered += speed * GetWorld().Clock().deltaTime;
    const eng::TrackPath& path = *holder->Path();
    eng::Transform& t = GetTransform();
    // Clamp pins the figure at the path's end while _distanceCovered keeps growing.
    t.SetPosition(path.PointAt(_distanceCovered, eng::TrackPath::EndMode::Clamp));
    t.SetRotation(path.RotationAt(_distanceCovered, eng::TrackPath::EndMode::Clamp));
}
