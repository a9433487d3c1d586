// ProfileTimer: marks moments of the start-up (the scene loader starts it when the first load
// begins and marks "Loading completed"). A mark only records the moment; nothing is reported and
// the description is for the reader of the calling code. Static, main thread only.
#pragma once

#include <chrono>
#include <string_view>

namespace Korvo::Utils {

class ProfileTimer {
public:
    // The same type as GameUtils' DateTime: a UTC time point to the microsecond.
    using TimePoint = std::chrono::sys_time<std::chrono::microseconds>;

    ProfileTimer() = delete;

    static void startProfileTimer();
    static void catchProfileTime(std::string_view description);
    // The moment of the last start or mark; the epoch before the first.
    static TimePoint ProfileTime() { return _profileTime; }

private:
    static inline TimePoint _profileTime{};
};

}  // namespace Korvo::Utils
