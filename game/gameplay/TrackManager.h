// The scene's holder of the track templates: picks one at random for a level that names
// none, never the one it picked last (while there are two or more to choose from).
#pragma once

#include <vector>

#include "engine/core/ObjectTemplate.h"
#include "game/framework/Singleton.h"

class TrackManager : public korvo::Singleton<TrackManager> {
public:
    // Each builds a track: children holding a TrackPathHolder and a BlackHole.
    std::vector<eng::ObjectTemplate> trackTemplates;

    // A uniform pick among the templates other than the last one picked. With a single
    // template that one comes back every time; with none, an empty template and an error.
    eng::ObjectTemplate GetRandomTrackTemplate();
    int LastPickedTrackIndex() const { return _lastPickedTrackIndex; }

private:
    int _lastPickedTrackIndex = -1;
};
