// Where the web form lives: the form service's address prefix and the form's identifier, read
// from the "formBaseUrl" and "formId" fields of content/config.json. Nothing about the form is
// built into the game; without the fields, form posts are off.
#pragma once

#include <filesystem>
#include <string>

namespace Korvo::Utils {

struct FormConfig {
    std::string baseURL;  // ends in a path separator, e.g. "https://forms.example/base/"
    std::string formId;
};

// Reads the two fields from `configFile`. A missing or damaged file, or a field that is absent
// or not a text, leaves that value empty and is reported in the log.
FormConfig LoadFormConfig(const std::filesystem::path& configFile);
// The same from config.json in the content folder (BT_CONTENT_DIR, else "content").
FormConfig LoadFormConfig();

}  // namespace Korvo::Utils
