// ProfileTimer: the start-up marks.
#include "game/utils/ProfileTimer.h"

namespace Korvo::Utils {

namespace {
// Both calls overwrite one stored moment with the system clock's time, cut to whole microseconds;
// ProfileTime() therefore gives a moment, not a duration.
ProfileTimer::TimePoint NowToMicroseconds() {
    return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
}
}  // namespace

void ProfileTimer::startProfileTimer() {
    _profileTime = NowToMicroseconds();
}

void ProfileTimer::catchProfileTime(std::string_view /*description*/) {
    _profileTime = NowToMicroseconds();
}

}  // namespace Korvo::Utils
