// Track preview: measures a track against the portrait screen and the cannon's two places,
// and draws it to a picture, so that a maker can see a new track before any level uses it.
#pragma once

#include <string>
#include <vector>

#include "engine/math/Vec3.h"
#include "engine/path/TrackPath.h"
#include "tools/raster/Canvas.h"

namespace tools {

// The play field of a 1080x1920 screen in world units, and the cannon's two stands.
inline constexpr float kScreenHalfWidth = 5.4f;
inline constexpr float kScreenHalfHeight = 9.6f;
inline const eng::Vec3 kBottomCannon{0.0f, -7.68f, 0.0f};
inline const eng::Vec3 kCentreCannon{0.0f, 0.0f, 0.0f};
inline constexpr float kBubbleWidth = 0.8f;

struct TrackReport {
    std::string name;
    float length = 0;
    bool startsOffScreen = false;
    bool endsOnScreen = false;
    // Share of the length inside the screen, with a bubble's room to the edge.
    float onScreenShare = 0;
    // Nearest approach of the track's centre line to each cannon stand.
    float bottomClearance = 0;
    float centreClearance = 0;
    // Nearest approach of two parts of the track that lie apart along it (passes of a spiral).
    float passGap = 0;
};

TrackReport MeasureTrack(const std::string& name, const eng::TrackPath& path);
// Problems a maker should fix before shipping, empty when the track is fine.
std::vector<std::string> TrackProblems(const TrackReport& report);

// A picture of the track on the screen: the bubbles' band, a tick every tenth of its length
// (the last tenth in red), the start, the black hole and both cannon stands.
Canvas DrawTrack(const std::string& name, const eng::TrackPath& path, float pixelsPerUnit = 40.0f);

}  // namespace tools
