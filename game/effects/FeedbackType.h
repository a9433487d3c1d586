// The three moments of feedback and the praise text shown for each. The chain keeps a list
// of TextFeedback (loaded from content/texts.json) and picks one of the moment's kind.
#pragma once

#include <cstdint>
#include <string>

#include "engine/math/Rgba.h"

enum class FeedbackType : int32_t { Small = 0, Medium = 1, Big = 2 };

// "Small", "Medium", "Big"; "?" for any other value.
const char* FeedbackTypeName(FeedbackType type);

struct TextFeedback {
    std::string Text;
    eng::Rgba Color = eng::Rgba::White();
    ::FeedbackType FeedbackType = ::FeedbackType::Small;
};
