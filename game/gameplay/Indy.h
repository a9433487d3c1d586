// The running figure: a decoration that runs along the level's track path at its own
// speed, from its starting distance to the path's end, where it stops.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class TrackPathHolder;

class Indy : public eng::Component {
public:
    float startingPos = 0.0f;  // distance along the path where it starts
    float speed = 0.5f;        // distance per second

    void Setup(TrackPathHolder* path);
    float DistanceCovered() const { return _distanceCovered; }

    void OnStarted() override;
    void OnUpdate() override;

private:
    eng::Ref<TrackPathHolder> _path;
    float _distanceCovered = 0;
};
