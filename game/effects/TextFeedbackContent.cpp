// Parsing of the praise texts.
#include "game/effects/TextFeedbackContent.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/FileRead.h"
#include "engine/core/Log.h"
#include "game/effects/EffectsJson.h"

namespace effects {

// Keep at least one entry of each kind here. The parser falls back on this list kind by kind, so a
// kind missing from it could be missing from the result too.
std::vector<TextFeedback> DefaultTextFeedbacks() {
    return {
        {"Nice!", eng::Rgba(1.0f, 0.86f, 0.25f, 1), FeedbackType::Small},
        {"Good!", eng::Rgba(0.55f, 0.95f, 0.45f, 1), FeedbackType::Small},
        {"Great!", eng::Rgba(0.35f, 0.85f, 1.0f, 1), FeedbackType::Medium},
        {"Combo!", eng::Rgba(1.0f, 0.55f, 0.2f, 1), FeedbackType::Medium},
        {"Awesome!", eng::Rgba(1.0f, 0.4f, 0.75f, 1), FeedbackType::Big},
        {"Amazing!", eng::Rgba(0.75f, 0.5f, 1.0f, 1), FeedbackType::Big},
    };
}

std::vector<TextFeedback> ParseTextFeedbacks(std::string_view text, const std::string& sourceName) {
    std::vector<TextFeedback> out;
    // With exceptions turned off, malformed text comes back as a discarded value, which the next
    // check tells apart from valid JSON that is not an object.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        eng::Log::Error(sourceName + ": " +
                        (j.is_discarded() ? "is not valid JSON" : "must hold an object of kinds") +
                        "; using the built-in praise texts");
        return DefaultTextFeedbacks();
    }
    // Unknown kinds are only reported; the known ones in the same file are still read.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "Small" && it.key() != "Medium" && it.key() != "Big")
            eng::Log::Warning(sourceName + ": unknown kind \"" + it.key() +
                              "\" ignored (Small, Medium or Big)");

    const std::vector<TextFeedback> defaults = DefaultTextFeedbacks();
    // This fixed order, not the order of keys in the file, sets the order of the result.
    for (FeedbackType kind : {FeedbackType::Small, FeedbackType::Medium, FeedbackType::Big}) {
        const std::string key = FeedbackTypeName(kind);
        // The size is remembered so that the check after the list can tell whether this kind added
        // anything. If Small gave two texts and each Medium entry is skipped, the size is still 2
        // and the built-in "Great!" and "Combo!" are appended.
        size_t before = out.size();
        auto list = j.find(key);
        // A value of the wrong type adds nothing, so after this warning the kind also gets its
        // built-in texts, as an absent key does.
        if (list != j.end() && !list->is_array()) {
            eng::Log::Warning(sourceName + ": \"" + key + "\" must be a list of texts");
        } else if (list != j.end()) {
            for (size_t i = 0; i < list->size(); ++i) {
                const nlohmann::json& e = (*list)[i];
                std::string where = key + "[" + std::to_string(i) + "]";
                // The order of these tests matters: the key must exist before it is indexed on a
                // const value, and must be a string before it is converted, or the conversion
                // would throw.
                if (!e.is_object() || !e.contains("text") || !e["text"].is_string() ||
                    e["text"].get<std::string>().empty()) {
                    eng::Log::Warning(sourceName + ": " + where + " needs a non-empty \"text\"; skipped");
                    continue;
                }
                TextFeedback f;
                f.Text = e["text"].get<std::string>();
                f.FeedbackType = kind;
                // Colour is optional: leaving it out logs nothing, and a bad one costs a warning
                // but keeps the text.
                if (e.contains("color")) {
                    if (!ReadColor(e["color"], f.Color))
                        eng::Log::Warning(sourceName + ": " + where +
                                          ".color must be [r, g, b] or [r, g, b, a] in 0..1; using white");
                }
                out.push_back(std::move(f));
            }
        }
        if (out.size() == before) {
            eng::Log::Error(sourceName + ": no usable \"" + key + "\" texts; using the built-in ones");
            for (const TextFeedback& d : defaults)
                if (d.FeedbackType == kind) out.push_back(d);
        }
    }
    return out;
}

std::vector<TextFeedback> LoadTextFeedbacks(const std::filesystem::path& file) {
    std::string text, why;
    // An unreadable file gives the whole built-in list, so callers get usable texts either way and
    // learn of the failure only from the log.
    if (!eng::ReadRegularFile(file, text, why)) {
        eng::Log::Error(file.string() + ": " + why + "; using the built-in praise texts");
        return DefaultTextFeedbacks();
    }
    return ParseTextFeedbacks(text, file.string());
}

}  // namespace effects
