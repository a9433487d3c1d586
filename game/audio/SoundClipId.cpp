// Names of the sound identifiers.
#include "game/audio/SoundClipId.h"

namespace korvo {

namespace {
// Both conversions share this table, indexed by the enum's value, so its order must follow the
// enum: MATCH is 1 and kNames[1] is "MATCH".
constexpr std::string_view kNames[kSoundClipIdCount] = {
    "MUSIC",        "MATCH",     "BALL_FIRED", "BALL_ENTERS_LINE", "WALL_BOUNCE",       "GOAL_BALL",
    "BALL_LOST",    "WIN_LEVEL", "LOSE_LEVEL", "BUTTON_DOWN",      "SOUND_BUTTON_OVER", "SOUND_BUTTON_OUT",
    "BUTTON_CLICK", "DANGER",
};
}  // namespace

std::string SoundClipIdName(SoundClipId id) {
    int v = int(id);
    return v >= 0 && v < kSoundClipIdCount ? std::string(kNames[v]) : std::to_string(v);
}

// The match is exact and case-sensitive; number text such as "14" from SoundClipIdName gives
// nullopt.
std::optional<SoundClipId> SoundClipIdFromName(std::string_view name) {
    for (int i = 0; i < kSoundClipIdCount; ++i)
        if (kNames[i] == name) return SoundClipId(i);
    return std::nullopt;
}

}  // namespace korvo
