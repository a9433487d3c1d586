// A track file, then the path made from it: every lookup stays finite and on the path.
#include <cmath>

#include "engine/path/TrackPath.h"
#include "game/scenes/ContentLoader.h"
#include "tools/fuzz/FuzzInput.h"

// Follows the input through two stages, points from the file and then a path from the points;
// either may refuse it, which ends the run normally. Only a finished path is measured and queried.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    std::string error;
    auto points = content::LoadTrack(fuzz::AsFile(data, size, "track.json"), error);
    if (!points) return 0;
    auto path = eng::TrackPath::FromPoints(*points);
    if (!path) return 0;
    const float length = path->Length();
    fuzz::Check(std::isfinite(length) && length > 0);
    // The fractions -0.5 and 1.5 fall before the start and past the end, where the two modes
    // matter.
    for (float f : {-0.5f, 0.0f, 0.25f, 0.5f, 1.0f, 1.5f}) {
        for (auto mode : {eng::TrackPath::EndMode::Clamp, eng::TrackPath::EndMode::Wrap}) {
            const eng::Vec3 p = path->PointAt(f * length, mode);
            fuzz::Check(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        }
        const float d = path->ClosestDistance({f * 3, -f, 0});
        fuzz::Check(d >= 0 && d <= length);
    }
    return 0;
}
