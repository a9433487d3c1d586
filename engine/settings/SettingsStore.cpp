// SettingsStore: the values in memory, the file's reading (a flat, strict parse) and writing.
#include "engine/settings/SettingsStore.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>
#include <vector>

#include "engine/core/Log.h"
#include "engine/settings/AtomicFile.h"

namespace eng {

namespace {

using Json = nlohmann::json;

// A settings file this big is not ours; refuse it rather than read it into memory.
constexpr std::uintmax_t kMaxFileBytes = 4u << 20;
// Kept-aside copies beyond this many are a sign of something else going on; stop adding.
constexpr int kMaxBadCopies = 100;

// Reads one JSON object of integers without building a tree, so deep nesting in a damaged
// file costs nothing. A value that is not an int drops only its key; a syntax error keeps the
// keys read before it. Anything wrong is listed in `problems`.
class FlatIntReader final : public nlohmann::json_sax<Json> {
public:
    std::map<std::string, int, std::less<>> values;
    std::vector<std::string> problems;

    bool null() override { return Value(false, 0, "null"); }
    bool boolean(bool) override { return Value(false, 0, "a boolean"); }
    bool number_integer(number_integer_t v) override {
        return Value(v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max(), v,
                     "an integer that does not fit an int");
    }
    bool number_unsigned(number_unsigned_t v) override {
        const bool fits = v <= number_unsigned_t(std::numeric_limits<int>::max());
        return Value(fits, fits ? number_integer_t(v) : 0, "an integer that does not fit an int");
    }
    bool number_float(number_float_t, const string_t&) override { return Value(false, 0, "a fraction"); }
    bool string(string_t&) override { return Value(false, 0, "a string"); }
    bool binary(binary_t&) override { return Value(false, 0, "binary data"); }
    bool start_object(std::size_t) override { return Open("an object"); }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open("an array"); }
    bool end_array() override { return Close(); }
    bool key(string_t& k) override {
        if (_depth == 1) _key = std::move(k);
        return true;
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
        problems.push_back("not valid JSON (at byte " + std::to_string(position) + ")");
        return false;
    }

private:
    // Depth 0: before the object; 1: its values; deeper: inside a value being skipped.
    bool Open(const char* what) {
        if (_depth == 0) {
            if (std::string_view(what) != "an object") return NotAnObject();
        } else if (_depth == 1) {
            Drop(what);
        }
        ++_depth;
        return true;
    }
    bool Close() {
        --_depth;
        return true;
    }
    bool Value(bool fits, number_integer_t v, const char* what) {
        if (_depth == 0) return NotAnObject();
        if (_depth > 1) return true;
        if (fits)
            values[_key] = int(v);
        else
            Drop(what);
        return true;
    }
    void Drop(const char* what) {
        values.erase(_key);
        problems.push_back("the value of \"" + _key + "\" is " + what + ", not an int");
    }
    bool NotAnObject() {
        problems.push_back("not a JSON object");
        return false;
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

enum class ReadResult { Read, Unreadable, TooLarge };

// Reads the whole file, or says why it cannot.
ReadResult ReadWholeFile(const std::filesystem::path& file, std::string& out, std::string& problem) {
    std::error_code ec;
    auto status = std::filesystem::status(file, ec);
    if (ec) {
        problem = "unreadable: " + ec.message();
        return ReadResult::Unreadable;
    }
    if (!std::filesystem::is_regular_file(status)) {
        problem = "unreadable: not a regular file";
        return ReadResult::Unreadable;
    }
    auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        problem = "unreadable: " + ec.message();
        return ReadResult::Unreadable;
    }
    if (size > kMaxFileBytes) {
        problem = "too large (" + std::to_string(size) + " bytes)";
        return ReadResult::TooLarge;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        problem = "unreadable: cannot be opened";
        return ReadResult::Unreadable;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) {
        problem = "unreadable: read error";
        return ReadResult::Unreadable;
    }
    out = std::move(ss).str();
    return ReadResult::Read;
}

}  // namespace

SettingsStore::SettingsStore(World&) {}

SettingsStore::~SettingsStore() {
    // The last frame's change may not have reached its end-of-frame write.
    if (_dirty && CanWrite()) WriteFile();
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
    if (_dirty && CanWrite()) WriteFile();
}

void SettingsStore::RunPhase(World&, Phase phase) {
    if (phase != Phase::EndOfFrame || !_dirty || !CanWrite()) return;
    // After a failed write the next tries come further and further apart: a full write and
    // flush every frame against a disk that keeps refusing only wears it and stalls frames.
    if (_retryInFrames > 0) {
        --_retryInFrames;
        return;
    }
    WriteFile();
}

bool SettingsStore::Open(const std::filesystem::path& file) {
    _values.clear();
    _dirty = false;
    _readOnly = false;
    _warnedWriteFailure = false;
    _failedWrites = 0;
    _retryInFrames = 0;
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

    const bool exists = std::filesystem::exists(std::filesystem::symlink_status(file, ec));
    if (ec && ec != std::errc::no_such_file_or_directory) {
        return LeaveUnread(file.string() + " cannot be looked at (" + ec.message() + ")");
    }
    if (!exists) return true;  // first run

    std::string text, problem;
    const ReadResult read = ReadWholeFile(file, text, problem);
    // The player's progress may still be in a file we cannot read now (permissions, a failing
    // disk): it stays where it is, and nothing is written over it this run.
    if (read == ReadResult::Unreadable) return LeaveUnread(file.string() + " is " + problem);

    FlatIntReader reader;
    if (read == ReadResult::Read) {
        try {
            Json::sax_parse(text, &reader);
        } catch (const std::exception& e) {
            reader.problems.push_back(e.what());
        }
        if (reader.problems.empty()) {
            _values = std::move(reader.values);
            return true;
        }
        problem = text.empty() ? "empty" : reader.problems.front();
        if (reader.problems.size() > 1)
            problem += " (and " + std::to_string(reader.problems.size() - 1) + " more)";
    }

    // Damaged: the valid keys are kept and the file is kept aside, never over an older copy.
    std::filesystem::path bad = file;
    bad += ".bad";
    for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(bad, ec)) && n <= kMaxBadCopies;
         ++n) {
        bad = file;
        bad += ".bad." + std::to_string(n);
    }
    const std::string kept = std::to_string(reader.values.size()) + " valid key" +
                             (reader.values.size() == 1 ? "" : "s") + " kept";
    if (std::filesystem::exists(std::filesystem::symlink_status(bad, ec)))
        ec = std::make_error_code(std::errc::file_exists);
    else
        std::filesystem::rename(file, bad, ec);
    _values = std::move(reader.values);
    if (ec) {
        // Writing over it would lose it: play on with what could be read.
        _readOnly = true;
        Log::Warning("SettingsStore: " + file.string() + " is damaged: " + problem + "; " + kept +
                     "; it could not be kept aside (" + ec.message() +
                     "), so settings are not saved this run");
        return false;
    }
    // The sound part goes back into a fresh file.
    _dirty = !_values.empty();
    Log::Warning("SettingsStore: " + file.string() + " is damaged: " + problem + "; kept aside as " +
                 bad.string() + "; " + kept);
    return false;
}

bool SettingsStore::LeaveUnread(const std::string& why) {
    _readOnly = true;
    Log::Warning("SettingsStore: " + why + "; it is left as it is and settings are not saved this run");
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
        ++_failedWrites;
        _retryInFrames = std::min(kMaxRetryFrames, (1 << std::min(_failedWrites, 16)) - 1);
        return false;
    }
    _dirty = false;
    _warnedWriteFailure = false;
    _failedWrites = 0;
    _retryInFrames = 0;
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
