// SettingsStore: the values in memory, the file's reading (a flat, strict parse) and writing.
#include "engine/settings/SettingsStore.h"

#include <cstdlib>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/settings/AtomicFile.h"

namespace eng {

namespace {

using Json = nlohmann::json;

// A settings file this big is not ours; refuse it rather than read it into memory.
constexpr std::uintmax_t kMaxFileBytes = 4u << 20;

// Accepts exactly one JSON object whose values are all integers that fit an int. It never
// builds a tree, so deep nesting in a damaged file costs nothing.
class FlatIntReader final : public nlohmann::json_sax<Json> {
public:
    std::map<std::string, int, std::less<>> values;
    std::string problem;

    bool null() override { return NotAnInteger("null"); }
    bool boolean(bool) override { return NotAnInteger("a boolean"); }
    bool number_integer(number_integer_t v) override {
        return Integer(v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max(), v);
    }
    bool number_unsigned(number_unsigned_t v) override {
        return Integer(v <= number_unsigned_t(std::numeric_limits<int>::max()), number_integer_t(v));
    }
    bool number_float(number_float_t, const string_t&) override { return NotAnInteger("a fraction"); }
    bool string(string_t&) override { return NotAnInteger("a string"); }
    bool binary(binary_t&) override { return NotAnInteger("binary data"); }
    bool start_object(std::size_t) override {
        if (_depth == 0) {
            _depth = 1;
            return true;
        }
        return NotAnInteger("an object");
    }
    bool key(string_t& k) override {
        _key = std::move(k);
        return true;
    }
    bool end_object() override {
        _depth = 0;
        return true;
    }
    bool start_array(std::size_t) override { return NotAnInteger("an array"); }
    bool end_array() override { return false; }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
        if (problem.empty()) problem = "not valid JSON (at byte " + std::to_string(position) + ")";
        return false;
    }

private:
    bool NotAnInteger(const char* what) {
        problem = _depth == 0 ? std::string("not a JSON object")
                              : "the value of \"" + _key + "\" is " + what + ", not an integer";
        return false;
    }
    bool Integer(bool fits, number_integer_t v) {
        if (_depth == 0) return NotAnInteger("");
        if (!fits) {
            problem = "the value of \"" + _key + "\" does not fit an int";
            return false;
        }
        values[_key] = int(v);
        return true;
    }
    int _depth = 0;
    std::string _key;
};

// Keys must survive a round trip through the file, which is UTF-8 JSON.
bool IsValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t extra;
        uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= s.size()) return false;  // cut short
        for (size_t k = 1; k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

// Reads the whole file; false with a reason when it cannot.
bool ReadWholeFile(const std::filesystem::path& file, std::string& out, std::string& problem) {
    std::error_code ec;
    auto status = std::filesystem::status(file, ec);
    if (ec) {
        problem = "unreadable: " + ec.message();
        return false;
    }
    if (!std::filesystem::is_regular_file(status)) {
        problem = "unreadable: not a regular file";
        return false;
    }
    auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        problem = "unreadable: " + ec.message();
        return false;
    }
    if (size > kMaxFileBytes) {
        problem = "too large (" + std::to_string(size) + " bytes)";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        problem = "unreadable: cannot be opened";
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) {
        problem = "unreadable: read error";
        return false;
    }
    out = std::move(ss).str();
    return true;
}

}  // namespace

SettingsStore::SettingsStore(World&) {}

SettingsStore::~SettingsStore() {
    // The last frame's change may not have reached its end-of-frame write.
    if (_dirty && IsOpen()) WriteFile();
}

int SettingsStore::GetInt(std::string_view key, int defaultValue) const {
    auto it = _values.find(key);
    return it == _values.end() ? defaultValue : it->second;
}

void SettingsStore::SetInt(std::string_view key, int value) {
    if (!IsValidUtf8(key)) {
        Log::Warning("SettingsStore: ignored a key that is not valid UTF-8");
        return;
    }
    auto it = _values.find(key);
    if (it != _values.end()) {
        if (it->second == value) return;
        it->second = value;
    } else {
        _values.emplace(std::string(key), value);
    }
    _dirty = true;
}

bool SettingsStore::HasKey(std::string_view key) const {
    return _values.find(key) != _values.end();
}

void SettingsStore::DeleteKey(std::string_view key) {
    auto it = _values.find(key);
    if (it == _values.end()) return;
    _values.erase(it);
    _dirty = true;
}

void SettingsStore::DeleteAll() {
    if (_values.empty()) return;
    _values.clear();
    _dirty = true;
}

void SettingsStore::Save() {
    if (_dirty && IsOpen()) WriteFile();
}

void SettingsStore::RunPhase(World&, Phase phase) {
    if (phase == Phase::EndOfFrame && _dirty && IsOpen()) WriteFile();
}

bool SettingsStore::Open(const std::filesystem::path& file) {
    _values.clear();
    _dirty = false;
    _warnedWriteFailure = false;
    _file = file;
    if (file.empty()) {
        Log::Warning("SettingsStore: no settings file given; settings stay in memory");
        return false;
    }

    // A temporary file means a write was cut short before its rename; the real file still
    // holds the last complete write, so the leftover is only clutter.
    std::error_code ec;
    const auto tmp = AtomicTempPath(file);
    if (std::filesystem::is_regular_file(tmp, ec)) std::filesystem::remove(tmp, ec);

    if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) {
        if (ec && ec != std::errc::no_such_file_or_directory) {
            Log::Warning("SettingsStore: cannot look at " + file.string() + " (" + ec.message() +
                         "); starting with empty settings");
            return false;
        }
        return true;  // first run
    }

    std::string text, problem;
    FlatIntReader reader;
    if (ReadWholeFile(file, text, problem)) {
        bool ok = false;
        try {
            ok = Json::sax_parse(text, &reader);
        } catch (const std::exception& e) {
            reader.problem = e.what();
        }
        if (ok && reader.problem.empty()) {
            _values = std::move(reader.values);
            return true;
        }
        problem = reader.problem.empty() ? "not valid JSON" : reader.problem;
        if (text.empty()) problem = "empty";
    }

    std::filesystem::path bad = file;
    bad += ".bad";
    std::string aside = "kept aside as " + bad.string();
    std::filesystem::remove(bad, ec);  // an older damaged copy makes way (files only: a full folder stays)
    std::filesystem::rename(file, bad, ec);
    if (ec) aside = "could not be kept aside (" + ec.message() + ")";
    Log::Warning("SettingsStore: " + file.string() + " is damaged: " + problem + "; " + aside +
                 "; starting with empty settings");
    return false;
}

bool SettingsStore::WriteFile() {
    Json obj = Json::object();
    for (const auto& [k, v] : _values) obj[k] = v;
    std::string text = obj.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
    std::string error;
    if (!WriteFileAtomically(_file, text, error)) {
        // Stay dirty: the next frame tries again, but the log hears about it once.
        if (!_warnedWriteFailure) Log::Warning("SettingsStore: cannot save settings: " + error);
        _warnedWriteFailure = true;
        return false;
    }
    _dirty = false;
    _warnedWriteFailure = false;
    ++_writes;
    return true;
}

std::filesystem::path SettingsStore::DefaultPath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::filesystem::path base;
    // The XDG rules ignore a relative value.
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::filesystem::path(home) / ".local" / "share";
    }
    return base / "bubbletrack" / "settings.json";
}

}  // namespace eng
