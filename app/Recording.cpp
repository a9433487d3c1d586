// Recordings: the header and touch lines, the strict reader and the line-by-line writer.
#include "app/Recording.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/FileRead.h"
#include "engine/core/Log.h"

namespace bt {

namespace {

using nlohmann::json;

// Whole numbers only: 3.5 frames or a seed of "7" are damage, not values.
template <class T>
bool ReadInteger(const json& j, const char* key, T& out, std::string& why, bool required = true) {
    // An absent optional key counts as success and leaves `out` alone, so the caller's default
    // stands: a header without "frames" keeps 0.
    auto it = j.find(key);
    if (it == j.end()) {
        if (required) why = std::string("no \"") + key + "\"";
        return !required;
    }
    if (!it->is_number_integer()) {
        why = std::string("\"") + key + "\" is not a whole number";
        return false;
    }
    if constexpr (std::is_unsigned_v<T>) {
        // The JSON parser stores whole numbers from zero up as unsigned, so an integer that is not
        // unsigned is negative.
        if (it->is_number_unsigned()) {
            out = it->get<T>();
            return true;
        }
        why = std::string("\"") + key + "\" is negative";
        return false;
    } else {
        // Read at 64 bits first, so that 3000000000 for an int field is refused rather than
        // wrapped.
        const int64_t v = it->get<int64_t>();
        if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) {
            why = std::string("\"") + key + "\" is out of range";
            return false;
        }
        out = T(v);
        return true;
    }
}

bool ReadCoordinate(const json& j, const char* key, float& out, std::string& why) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number()) {
        why = std::string("\"") + key + "\" is missing or not a number";
        return false;
    }
    const double v = it->get<double>();
    // The bound lies below 2^24 (16777216), up to which a float holds each whole number exactly,
    // so whole pixel positions survive the narrowing below.
    if (!std::isfinite(v) || std::fabs(v) > 1e7) {
        why = std::string("\"") + key + "\" is not a screen position";
        return false;
    }
    out = float(v);
    return true;
}

// Fills `r` field by field and stops at the first problem, so after false `r` may be half filled
// and has to be dropped, as ReadRecording does. The returns use a comma to set `why` and yield
// false in one statement.
bool ReadHeader(const json& j, Recording& r, std::string& why) {
    if (!j.is_object()) return why = "the header is not a JSON object", false;
    if (!ReadInteger(j, "seed", r.seed, why)) return false;
    auto screen = j.find("screen");
    if (screen == j.end() || !screen->is_array() || screen->size() != 2 ||
        !(*screen)[0].is_number_integer() || !(*screen)[1].is_number_integer())
        return why = "\"screen\" is not [width, height]", false;
    const int64_t w = (*screen)[0].get<int64_t>(), h = (*screen)[1].get<int64_t>();
    if (w < 16 || h < 16 || w > 16384 || h > 16384) return why = "\"screen\" is not a screen size", false;
    r.screenWidth = int(w);
    r.screenHeight = int(h);
    const bool hasLevel = j.contains("level"), hasFile = j.contains("levelFile");
    // Equal flags mean both keys or neither; either way the starting point would be unclear.
    if (hasLevel == hasFile) return why = "it needs one of \"level\" and \"levelFile\"", false;
    if (hasLevel) {
        if (!ReadInteger(j, "level", r.level, why)) return false;
        if (r.level < 0) return why = "\"level\" is negative", false;
    } else {
        const json& f = j["levelFile"];
        if (!f.is_string() || f.get<std::string>().empty())
            return why = "\"levelFile\" is not a file name", false;
        r.levelFile = f.get<std::string>();
    }
    // Read into a plain int and then assigned, so the optional fields stay empty when their keys
    // are absent: "none saved" differs from a saved 0.
    int v = 0;
    if (j.contains("currentLevel")) {
        if (!ReadInteger(j, "currentLevel", v, why)) return false;
        r.currentLevel = v;
    }
    if (j.contains("completedLevels")) {
        if (!ReadInteger(j, "completedLevels", v, why)) return false;
        r.completedLevels = v;
    }
    return ReadInteger(j, "frames", r.frames, why, false);
}

bool ReadTouch(const json& j, RecordedTouch& t, std::string& why) {
    if (!j.is_object()) return why = "not a JSON object", false;
    if (!ReadInteger(j, "frame", t.frame, why) || !ReadInteger(j, "finger", t.finger, why)) return false;
    // Frame 0 is also the value of an unset RecordedTouch, so it can't pass for a real event.
    if (t.frame == 0) return why = "frames count from 1", false;
    auto phase = j.find("phase");
    if (phase == j.end() || !phase->is_string()) return why = "no \"phase\"", false;
    const std::string p = phase->get<std::string>();
    if (p == "down")
        t.phase = eng::TouchPhase::Down;
    else if (p == "move")
        t.phase = eng::TouchPhase::Move;
    else if (p == "up")
        t.phase = eng::TouchPhase::Up;
    else
        return why = "\"phase\" is \"" + p + "\", not down, move or up", false;
    // Stops at x if that is bad, so `why` names the first faulty coordinate.
    return ReadCoordinate(j, "x", t.position.x, why) && ReadCoordinate(j, "y", t.position.y, why);
}

}  // namespace

// ordered_json writes keys in the order they are added, where plain json would sort them. "frames"
// has to stay the last one: RecordingWriter::Open cuts it off the end of this line.
std::string HeaderLine(const Recording& r) {
    nlohmann::ordered_json j;
    j["seed"] = r.seed;
    j["screen"] = {r.screenWidth, r.screenHeight};
    if (r.levelFile.empty())
        j["level"] = r.level;
    else
        j["levelFile"] = r.levelFile;
    if (r.currentLevel) j["currentLevel"] = *r.currentLevel;
    if (r.completedLevels) j["completedLevels"] = *r.completedLevels;
    j["frames"] = r.frames;
    return j.dump();
}

std::string TouchLine(const RecordedTouch& t) {
    // Keys in the documented order; floats round-trip through the double JSON keeps.
    std::string out = "{\"frame\":" + std::to_string(t.frame) + ",\"finger\":" + std::to_string(t.finger) +
                      ",\"phase\":\"" + eng::TouchPhaseName(t.phase) + "\",\"x\":";
    // A float widened to double is exact, so 0.1f is written as 0.10000000149011612 and narrows
    // back to the same float on reading.
    out += json(double(t.position.x)).dump() + ",\"y\":" + json(double(t.position.y)).dump() + "}";
    return out;
}

// A long session's touches are a few megabytes; beyond this it is not a recording of ours.
constexpr std::uintmax_t kMaxRecordingBytes = 64u << 20;

// The first line that is not blank has to be the header, and the others are touches. One bad line
// rejects the whole file, so a replay does not start from half a recording.
std::optional<Recording> ReadRecording(const std::filesystem::path& file, std::string& error) {
    std::string text, whyNot;
    if (!eng::ReadRegularFile(file, text, whyNot, kMaxRecordingBytes)) {
        error = "Recording " + file.string() + " " + whyNot;
        return std::nullopt;
    }
    std::istringstream in(text);
    Recording r;
    std::string line, why;
    int lineNo = 0;
    bool haveHeader = false;
    // Counts on lineNo being raised before a line is examined, blank ones included, so the number
    // matches what an editor shows.
    auto fail = [&](const std::string& reason) {
        error = "Recording " + file.string() + ", line " + std::to_string(lineNo) + ": " + reason;
        return std::nullopt;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        // getline strips just the newline, so files with Windows line ends still carry the
        // carriage return.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;  // blank lines mean nothing
        // With exceptions turned off, bad text comes back as a discarded value, tested next.
        json j = json::parse(line, nullptr, false);
        if (j.is_discarded()) return fail("not JSON");
        if (!haveHeader) {
            if (!ReadHeader(j, r, why)) return fail(why);
            haveHeader = true;
            continue;
        }
        RecordedTouch t;
        if (!ReadTouch(j, t, why)) return fail(why);
        // Equal frames are fine, since several fingers can act in one frame; such touches keep the
        // file's order.
        if (!r.touches.empty() && t.frame < r.touches.back().frame)
            return fail("frame " + std::to_string(t.frame) + " comes after frame " +
                        std::to_string(r.touches.back().frame));
        r.touches.push_back(t);
    }
    if (!haveHeader) {
        // The file may hold blank lines, which have already moved the counter on, so it is set
        // back to where the header belongs.
        lineNo = 1;
        return fail("the file is empty: no header line");
    }
    return r;
}

namespace {
constexpr size_t kFramesWidth = 20;  // digits of the largest uint64
}

// Writes the header with room for a frame count that is not known yet. `header.touches` is not
// written; touches arrive through Add.
bool RecordingWriter::Open(const std::filesystem::path& file, const Recording& header, std::string& error) {
    _file = file;
    // The error code is not read: if the folder could not be made, opening the file fails just
    // below and is reported there.
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    _out.open(file, std::ios::trunc);
    if (!_out) {
        error = "Recording " + file.string() + " cannot be written";
        return false;
    }
    // The frame count is the header's last field, padded with spaces: once the run ends it
    // is written over in place and the line stays valid JSON.
    Recording h = header;
    // Zeroed so that the line is sure to end in exactly `tail`, whatever count the caller passed;
    // the resize below relies on that length.
    h.frames = 0;
    std::string line = HeaderLine(h);
    const std::string tail = "\"frames\":0}";
    line.resize(line.size() - tail.size());
    _out << line << "\"frames\":";
    _framesAt = _out.tellp();
    _out << std::string(kFramesWidth, ' ') << "}\n" << std::flush;
    // The 0 goes in at once, so a run that ends without Finish still leaves a readable header,
    // with its length marked as not known. Afterwards the position returns to the end, where Add
    // appends.
    _out.seekp(_framesAt);
    _out << '0';
    _out.seekp(0, std::ios::end);
    _out << std::flush;
    return bool(_out);
}

// Does nothing when no file is open. After a failed write it stays silent for good, so the error
// is logged once rather than for each touch, and the count covers just the lines that were
// written.
void RecordingWriter::Add(const RecordedTouch& touch) {
    if (!_out.is_open() || _failed) return;
    _out << TouchLine(touch) << '\n' << std::flush;
    if (!_out) {
        _failed = true;
        eng::Log::Error("Recording " + _file.string() +
                        ": writing failed; the rest of the run is not recorded");
        return;
    }
    ++_count;
}

void RecordingWriter::Finish(uint64_t frames) {
    if (!_out.is_open()) return;
    // tellp gives -1 on failure, and then there is no known place to write to. Otherwise the
    // digits replace the 0 and some of the spaces: 5120 leaves 16 of the 20 blank, which JSON
    // ignores.
    if (!_failed && _framesAt != std::streampos(-1)) {
        _out.seekp(_framesAt);
        _out << frames;
        _out.seekp(0, std::ios::end);
    }
    _out.close();
    // Closing flushes what is still buffered, so a full disk may show up just here. A failure that
    // Add has logged is not reported again.
    if (_out.fail() && !_failed)
        eng::Log::Error("Recording " + _file.string() + ": writing failed at the end");
}

}  // namespace bt
