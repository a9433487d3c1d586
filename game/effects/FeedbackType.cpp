// Names of the feedback moments, for content files and log lines.
#include "game/effects/FeedbackType.h"

const char* FeedbackTypeName(FeedbackType type) {
    switch (type) {
        case FeedbackType::Small:
            return "Small";
        case FeedbackType::Medium:
            return "Medium";
        case FeedbackType::Big:
            return "Big";
    }
    return "?";
}
