// Reader of content/texts.json, the praise texts by kind:
//   { "Small": [ {"text": "Nice!", "color": [r, g, b]}, ... ], "Medium": [...], "Big": [...] }
// with colours as [r, g, b] or [r, g, b, a] in 0..1. The list comes back Small, Medium, Big,
// each in file order. Bad entries are skipped with a log line naming the file and the field;
// a kind left without entries gets the built-in texts of that kind, so the chain always has
// at least one text of each kind to pick from.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "game/effects/FeedbackType.h"

namespace effects {

std::vector<TextFeedback> LoadTextFeedbacks(const std::filesystem::path& file);
std::vector<TextFeedback> ParseTextFeedbacks(std::string_view json, const std::string& sourceName);
// The built-in texts: a few of each kind.
std::vector<TextFeedback> DefaultTextFeedbacks();

}  // namespace effects
