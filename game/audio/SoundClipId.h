// SoundClipId: the game's sound identifiers. The names are also the names of the clips in
// content/sounds.json and of the WAV files that may replace them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvo {

enum class SoundClipId : int32_t {
    MUSIC = 0,
    MATCH = 1,
    BALL_FIRED = 2,
    BALL_ENTERS_LINE = 3,
    WALL_BOUNCE = 4,
    GOAL_BALL = 5,
    BALL_LOST = 6,
    WIN_LEVEL = 7,
    LOSE_LEVEL = 8,
    BUTTON_DOWN = 9,
    SOUND_BUTTON_OVER = 10,
    SOUND_BUTTON_OUT = 11,
    BUTTON_CLICK = 12,
    // The chain's head is close to the black hole: a low beat, repeated while it stays close.
    DANGER = 13,
};

inline constexpr int kSoundClipIdCount = 14;

// "MATCH" for MATCH; a value outside the enumeration reads as its number.
std::string SoundClipIdName(SoundClipId id);
std::optional<SoundClipId> SoundClipIdFromName(std::string_view name);

}  // namespace korvo
