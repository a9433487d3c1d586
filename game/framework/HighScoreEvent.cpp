/*
 * Builds the "high_score" event by passing six values through the base class's type-checked
 * SetParameter.
 */
#include "game/framework/HighScoreEvent.h"

namespace Korvo::Analytics {

HighScoreEvent::HighScoreEvent(int32_t oldScore, int32_t newScore) : InstantEvent("high_score") {
    SetParameter<EventParameters::OldScore>(oldScore);
    SetParameter<EventParameters::NewScore>(newScore);
    // A plain 111 would count as int32_t and be dropped.
    SetParameter<EventParameters::TestLong>(int64_t{111});
    SetParameter<EventParameters::TestFloat>(0.1f);
    SetParameter<EventParameters::TestDouble>(0.2);
    SetParameter<EventParameters::TestString>(std::string("hello"));
}

}  // namespace Korvo::Analytics
