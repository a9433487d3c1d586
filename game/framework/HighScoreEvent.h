// Korvo::Analytics::HighScoreEvent: "high_score" with the old and new score and four fixed
// sample parameters, one of each remaining kind.
#pragma once

#include <cstdint>

#include "game/framework/BaseEvent.h"

namespace Korvo::Analytics {

class HighScoreEvent final : public InstantEvent {
public:
    HighScoreEvent(int32_t oldScore, int32_t newScore);
};

// A plain class without members; not an analytics event.
class TestEvent {};

}  // namespace Korvo::Analytics
