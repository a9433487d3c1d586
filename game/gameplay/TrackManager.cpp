// The track pick: uniform among the templates other than the last one picked.
#include "game/gameplay/TrackManager.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"

eng::ObjectTemplate TrackManager::GetRandomTrackTemplate() {
    const int n = int(trackTemplates.size());
    if (n == 0) {
        eng::Log::Error("TrackManager has no track templates: no track to pick");
        return {};
    }
    // A lone template has no other to move on to; repeating it keeps the level playable.
    if (n == 1) {
        _lastPickedTrackIndex = 0;
        return trackTemplates[0];
    }
    std::vector<int> candidates;
    candidates.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        if (i != _lastPickedTrackIndex) candidates.push_back(i);
    const int a = eng::Random::Range(0, int(candidates.size()));
    _lastPickedTrackIndex = candidates[size_t(a)];
    return trackTemplates[size_t(_lastPickedTrackIndex)];
}
