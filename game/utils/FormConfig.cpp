// Reads the web form's address fields from the game configuration (see FormConfig.h).
#include "game/utils/FormConfig.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/FileRead.h"
#include "engine/core/Log.h"

namespace Korvo::Utils {

// The result is usable on every path: an unreadable or malformed file returns early with both
// texts empty, and past that point each field is filled on its own, so one bad field does not cost
// the other.
FormConfig LoadFormConfig(const std::filesystem::path& configFile) {
    FormConfig config;
    std::string text, why;
    if (!eng::ReadRegularFile(configFile, text, why)) {
        eng::Log::Warning("FormConfig: cannot read " + configFile.string() + " (it " + why +
                          "); web form posts are off");
        return config;
    }
    // With the last argument false, a syntax error gives a discarded value instead of an
    // exception. The next test catches that, and also valid JSON of another kind, such as a list.
    nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        eng::Log::Warning("FormConfig: " + configFile.string() +
                          " is not a JSON object; web form posts are off");
        return config;
    }
    auto read = [&](const char* field, std::string& into) {
        auto it = json.find(field);
        if (it == json.end()) {
            eng::Log::Warning("FormConfig: " + configFile.string() + " has no \"" + field + "\"");
        } else if (!it->is_string()) {
            eng::Log::Warning("FormConfig: \"" + std::string(field) + "\" in " + configFile.string() +
                              " is not a text; ignored");
        } else {
            // Reached only for a JSON string; on another type this conversion would throw.
            into = it->get<std::string>();
        }
    };
    read("formBaseUrl", config.baseURL);
    read("formId", config.formId);
    return config;
}

FormConfig LoadFormConfig() {
    const char* dir = std::getenv("BT_CONTENT_DIR");
    // A variable that is set but empty counts as unset.
    std::filesystem::path content =
        dir && *dir ? std::filesystem::path(dir) : std::filesystem::path("content");
    return LoadFormConfig(content / "config.json");
}

}  // namespace Korvo::Utils
