// Readers of the data in content/: the tuning, the colour table, level and track files.
// Bad data is never fatal here: each reader logs the file and the field it could not use
// and either falls back to a safe value or, for a level or track, reports it unusable.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Vec3.h"
#include "game/gameplay/BubbleType.h"
#include "game/gameplay/GameConfigurationSO.h"

namespace content {

// BT_CONTENT_DIR when set, else the source tree's content/ folder, else ./content.
std::filesystem::path ContentDir();

struct IndyData {
    float startingPos = 0.0f;
    float speed = 0.5f;
};

struct LevelFile {
    std::filesystem::path source;
    EBubbleType goalValue = EBubbleType::B_2048;
    std::vector<EBubbleType> startingQueue;  // head first
    bool centeredCannon = false;
    // Aims below the cannon count: the centred cannon's, whose track runs below it too, do
    // unless the file says otherwise; the bottom cannon's do not.
    bool allowShotsBelow = false;
    std::string track;  // a track file's name without its ending; empty: the track manager picks
    bool tutorial = false;
    // Shows how aiming from the centre works (the first level with a centred cannon).
    bool centeredHint = false;
    std::optional<IndyData> indy;
};

// Bounds of the tuning's scores and multipliers (config.json).
inline constexpr int kMaxBaseScore = 100000;
inline constexpr int kMaxGoalBallValue = 1000000;
inline constexpr size_t kMaxMultipliers = 64;
inline constexpr double kMaxMultiplier = 100;

// Missing file or fields, or a value outside its range: defaults, with a log line for each
// problem naming the file, the field and the range.
GameConfigurationSO LoadConfig(const std::filesystem::path& file);
// Twelve entries in value order; missing or bad entries take a built-in colour.
std::array<ColorTypeInfo, kBubbleTypeCount> LoadColors(const std::filesystem::path& file);
// Nothing when the file cannot be played; `error` then names the file and the field.
std::optional<LevelFile> LoadLevel(const std::filesystem::path& file, std::string& error);
// The Bezier points of a track (start, then three per segment), or nothing with `error`.
std::optional<std::vector<eng::Vec3>> LoadTrack(const std::filesystem::path& file, std::string& error);

// The built-in colour of a value, used when the table lacks it.
ColorTypeInfo DefaultColor(EBubbleType type);

}  // namespace content
