/*
 * Turns the JSON files of the content folder into checked game data. A file is read and parsed in
 * one shared step that reports failure as text instead of throwing, and each loader then checks
 * the fields it knows. The tuning and the colours start from defaults and are overwritten field by
 * field, so one bad field costs only itself. Levels and tracks are all or nothing: the first
 * problem fills the caller's error text and no result comes back.
 */
#include "game/scenes/ContentLoader.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/FileRead.h"
#include "engine/core/Log.h"
#include "engine/path/TrackPath.h"
#include "game/gameplay/BubbleQueue.h"

namespace content {

namespace fs = std::filesystem;
using nlohmann::json;

// A variable that is set but empty counts as unset. Its folder is taken without a look at whether
// it exists, while the source folder must exist to be chosen. The last resort is relative to the
// working directory.
fs::path ContentDir() {
    if (const char* env = std::getenv("BT_CONTENT_DIR"); env && *env) return env;
#ifdef BT_SOURCE_CONTENT_DIR
    if (fs::is_directory(BT_SOURCE_CONTENT_DIR)) return BT_SOURCE_CONTENT_DIR;
#endif
    return "content";
}

namespace {

// Reads and parses a JSON file; nothing (and `error`) when it is missing or malformed.
std::optional<json> ReadJson(const fs::path& file, std::string& error) {
    std::string text, why;
    if (!eng::ReadRegularFile(file, text, why)) {
        error = file.string() + ": " + why;
        return std::nullopt;
    }
    // With exceptions turned off, malformed text comes back as a discarded value, which the next
    // test catches.
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        error = file.string() + ": not valid JSON";
        return std::nullopt;
    }
    return j;
}

// Field readers that log what they cannot use and keep the fallback. Every number has a
// range; a value outside it is refused with the range named, and the fallback stays.
struct Fields {
    // Both are references: the path and the parsed JSON must outlive this reader, so it is used as
    // a local beside them.
    const fs::path& file;
    const json& obj;
    bool ok = true;

    void Bad(const std::string& key, const std::string& what) {
        eng::Log::Warning(file.string() + ": field \"" + key + "\" " + what);
        ok = false;
    }
    // Whole numbers print without decimals, so 50.0 reads "50", and others in the stream's short
    // form, so 0.1f reads "0.1". The 1e15 bound keeps the cast within a long long.
    static std::string Num(double v) {
        if (v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string((long long)v);
        std::ostringstream ss;
        ss << v;
        return ss.str();
    }
    // A missing key is not an error: out keeps its value and nothing is logged. The range text is
    // made while out still holds the fallback, so the message names the value that stays in use.
    void Float(const char* key, float& out, float lo, float hi) {
        auto it = obj.find(key);
        if (it == obj.end()) return;
        const std::string range = "from " + Num(lo) + " to " + Num(hi) + "; using " + Num(out);
        if (!it->is_number() || !std::isfinite(it->get<double>()))
            return Bad(key, "must be a number " + range);
        const double v = it->get<double>();
        if (v < lo || v > hi) return Bad(key, "is " + Num(v) + ", must be " + range);
        out = float(v);
    }
    void Int(const char* key, int& out, int lo, int hi) {
        auto it = obj.find(key);
        if (it == obj.end()) return;
        const std::string range = "from " + Num(lo) + " to " + Num(hi) + "; using " + Num(out);
        // JSON's 3.0 is a floating-point number and is refused here, although its value is whole.
        if (!it->is_number_integer()) return Bad(key, "must be a whole number " + range);
        // Read wide: a value beyond an int must not wrap into the range.
        const double v = it->is_number_unsigned() ? double(it->get<uint64_t>()) : double(it->get<int64_t>());
        if (v < lo || v > hi) return Bad(key, "is " + Num(v) + ", must be " + range);
        out = int(v);
    }
};

// Leaves out untouched on failure, so a caller that filled it beforehand keeps its own value.
bool ParseBubble(const json& v, EBubbleType& out) {
    if (!v.is_string()) return false;
    auto t = BubbleTypeFromName(v.get<std::string>());
    if (!t) return false;
    out = *t;
    return true;
}

}  // namespace

// Without a usable JSON object the whole default tuning is returned. Otherwise each field is read
// by itself, and those that are missing or refused keep what the default-built configuration
// holds.
GameConfigurationSO LoadConfig(const fs::path& file) {
    GameConfigurationSO config;
    std::string error;
    auto j = ReadJson(file, error);
    if (!j || !j->is_object()) {
        eng::Log::Error((j ? file.string() + ": must hold a JSON object" : error) +
                        "; using the default tuning");
        // Filled in by hand on this path only. When the file loads but lacks the table, the one
        // from the default-built configuration stays.
        config.matchMultiplierTable = {1, 2, 3, 4, 5};
        return config;
    }
    Fields f{file, *j};
    f.Float("queueSpeed", config.queueSpeed, 0, 50);
    f.Float("shotSpeed", config.shotSpeed, 0.1f, 200);
    f.Float("mergeSpeed", config.mergeSpeed, 0.1f, 100);
    f.Float("fallbackSpeed", config.fallbackSpeed, 0.1f, 100);
    // Per frame: below 1 a shot slows to a stop and never leaves; far above it is gone at once.
    f.Float("mergeAcceleration", config.mergeAcceleration, 1, 1.5f);
    f.Float("startingDistance", config.startingDistance, 0, 100);
    f.Float("mergeDistanceRetraction", config.mergeDistanceRetraction, 0, 10);
    f.Float("mergeDuration", config.mergeDuration, 0.01f, 5);
    f.Float("timescaleMergeIncrement", config.timescaleMergeIncrement, 0, 1);
    f.Float("insertDuration", config.insertDuration, 0.01f, 5);
    f.Int("maxBounces", config.maxBounces, 0, 20);
    // Scores are ints: a merge or a bonus this size cannot carry a level's score past the limit
    // in any game a player plays (the score also stops at the limit).
    f.Int("baseScore", config.baseScore, 0, kMaxBaseScore);
    f.Int("goalBallValue", config.goalBallValue, 0, kMaxGoalBallValue);
    if (auto it = j->find("matchMultiplierTable"); it != j->end()) {
        bool good = it->is_array() && it->size() <= kMaxMultipliers;
        // Gathered aside and moved in only when every entry has passed, so a bad third entry
        // cannot leave a table of two. An empty list passes and gives an empty table.
        std::vector<float> table;
        if (good)
            for (const auto& v : *it) {
                if (!v.is_number() || !(v.get<double>() >= 0 && v.get<double>() <= kMaxMultiplier)) {
                    good = false;
                    break;
                }
                table.push_back(v.get<float>());
            }
        if (good)
            config.matchMultiplierTable = std::move(table);
        else
            f.Bad("matchMultiplierTable", "must be a list of up to " + Fields::Num(kMaxMultipliers) +
                                              " numbers from 0 to " + Fields::Num(kMaxMultiplier));
    }
    return config;
}

// Returns the type it was given along with its colour.
ColorTypeInfo DefaultColor(EBubbleType type) {
    // A rainbow walk from warm low values to cool high ones.
    static const eng::Rgba palette[kBubbleTypeCount] = {
        eng::Rgba::FromBytes(0xFF, 0xD1, 0x3B), eng::Rgba::FromBytes(0xFF, 0x9F, 0x1C),
        eng::Rgba::FromBytes(0xFF, 0x5E, 0x5B), eng::Rgba::FromBytes(0xF7, 0x3D, 0x93),
        eng::Rgba::FromBytes(0xB5, 0x4C, 0xF0), eng::Rgba::FromBytes(0x6C, 0x5C, 0xE7),
        eng::Rgba::FromBytes(0x2E, 0x86, 0xFF), eng::Rgba::FromBytes(0x00, 0xC2, 0xD1),
        eng::Rgba::FromBytes(0x1E, 0xD7, 0x8B), eng::Rgba::FromBytes(0x8B, 0xD1, 0x2E),
        eng::Rgba::FromBytes(0xE8, 0x5D, 0x04), eng::Rgba::FromBytes(0xFF, 0xFF, 0xFF)};
    int n = ToNumber(type);
    ColorTypeInfo info;
    info.type = type;
    // A number outside the palette takes the first colour instead of reading past the array.
    info.color = palette[n >= 0 && n < kBubbleTypeCount ? n : 0];
    return info;
}

// The table is complete before the file is opened, so every early return and every skipped entry
// leaves a usable colour behind.
std::array<ColorTypeInfo, kBubbleTypeCount> LoadColors(const fs::path& file) {
    std::array<ColorTypeInfo, kBubbleTypeCount> table;
    for (int n = 0; n < kBubbleTypeCount; ++n) table[size_t(n)] = DefaultColor(FromNumber(n));
    std::string error;
    auto j = ReadJson(file, error);
    if (!j || !j->is_array()) {
        eng::Log::Error((j ? file.string() + ": must hold a list of colour entries" : error) +
                        "; using the built-in colours");
        return table;
    }
    // A wrong count is only reported. The loop below stops at the shorter of the two: a short list
    // leaves the tail on built-in colours, and surplus entries are ignored.
    if (j->size() != size_t(kBubbleTypeCount))
        eng::Log::Warning(file.string() + ": holds " + std::to_string(j->size()) + " entries, not " +
                          std::to_string(kBubbleTypeCount) + "; the others use built-in colours");
    // Entries are taken by position: entry n is the look of value n.
    for (size_t n = 0; n < j->size() && n < table.size(); ++n) {
        const json& e = (*j)[n];
        std::string where = "entry " + std::to_string(n);
        if (!e.is_object()) {
            eng::Log::Warning(file.string() + ": " + where + " must be an object");
            continue;
        }
        ColorTypeInfo& info = table[n];
        // This changes only the type stored in the entry, not its place in the table. A name that
        // cannot be read leaves the type that the position gave.
        if (auto it = e.find("type"); it != e.end()) ParseBubble(*it, info.type);
        if (auto it = e.find("color"); it != e.end()) {
            const json& c = *it;
            bool good = c.is_array() && (c.size() == 3 || c.size() == 4);
            // The flag comes first in the chain of tests, and is_number before get, so a string or
            // a null is never read as a number, which would throw.
            if (good)
                for (const auto& v : c)
                    good = good && v.is_number() && v.get<double>() >= 0 && v.get<double>() <= 1;
            if (good) {
                // Three numbers give an opaque colour, as alpha is then 1.
                info.color = {c[0].get<float>(), c[1].get<float>(), c[2].get<float>(),
                              c.size() == 4 ? c[3].get<float>() : 1.0f};
            } else {
                eng::Log::Warning(file.string() + ": " + where +
                                  " field \"color\" must be [r, g, b] or [r, g, b, a], each from 0 to 1");
            }
        }
        // Looks the keys up inside this entry, not in the whole file. A refused value keeps the
        // built-in one, and a colour already read stays.
        Fields f{file, e};
        f.Float("saturation", info.saturation, 0, 4);
        f.Float("brightness", info.brightness, 0, 4);
    }
    return table;
}

// Required are goalValue and startingQueue; the other fields may be left out and then keep the
// defaults of LevelFile. A field that is present but wrong fails the whole level, even an optional
// one.
std::optional<LevelFile> LoadLevel(const fs::path& file, std::string& error) {
    auto j = ReadJson(file, error);
    if (!j) return std::nullopt;
    // Returns the empty optional itself, so each check can set the error and leave the function in
    // one statement.
    auto fail = [&](const std::string& field, const std::string& what) {
        error = file.string() + ": field \"" + field + "\" " + what;
        return std::nullopt;
    };
    if (!j->is_object()) {
        error = file.string() + ": must hold a JSON object";
        return std::nullopt;
    }
    LevelFile level;
    level.source = file;
    auto goal = j->find("goalValue");
    if (goal == j->end()) return fail("goalValue", "is missing");
    if (!ParseBubble(*goal, level.goalValue))
        return fail("goalValue", "must name a value, \"B_1\" to \"B_2048\"");
    auto queue = j->find("startingQueue");
    if (queue == j->end()) return fail("startingQueue", "is missing");
    if (!queue->is_array()) return fail("startingQueue", "must be a list of values");
    // Every frame walks the whole chain: past this the game would crawl and then run out of memory.
    if (queue->size() > size_t(BubbleQueue::MAX_CHAIN_LENGTH))
        return fail("startingQueue", "holds " + std::to_string(queue->size()) +
                                         " bubbles; a chain may hold at most " +
                                         std::to_string(BubbleQueue::MAX_CHAIN_LENGTH));
    for (size_t i = 0; i < queue->size(); ++i) {
        // Has no value until ParseBubble succeeds, so it is read only after that test.
        EBubbleType t;
        if (!ParseBubble((*queue)[i], t))
            return fail("startingQueue",
                        "entry " + std::to_string(i) + " must name a value, \"B_1\" to \"B_2048\"");
        level.startingQueue.push_back(t);
    }
    if (auto it = j->find("centeredCannon"); it != j->end()) {
        if (!it->is_boolean()) return fail("centeredCannon", "must be true or false");
        level.centeredCannon = it->get<bool>();
    }
    // Must follow the reading of centeredCannon and come before that of allowShotsBelow. With
    // centeredCannon true and no allowShotsBelow the result is true; an explicit false then
    // overrides it.
    level.allowShotsBelow = level.centeredCannon;
    if (auto it = j->find("allowShotsBelow"); it != j->end()) {
        if (!it->is_boolean()) return fail("allowShotsBelow", "must be true or false");
        level.allowShotsBelow = it->get<bool>();
    }
    if (auto it = j->find("tutorial"); it != j->end()) {
        if (!it->is_boolean()) return fail("tutorial", "must be true or false");
        level.tutorial = it->get<bool>();
    }
    if (auto it = j->find("centeredHint"); it != j->end()) {
        if (!it->is_boolean()) return fail("centeredHint", "must be true or false");
        level.centeredHint = it->get<bool>();
    }
    if (auto it = j->find("track"); it != j->end()) {
        if (!it->is_string()) return fail("track", "must be a track name");
        // Stored before it is checked, which does no harm: a refusal drops the whole level. An
        // empty name is refused too, so a level that leaves the choice to the track manager omits
        // the field.
        level.track = it->get<std::string>();
        // A name, not a path: it is looked up in the tracks folder only.
        if (level.track.empty() || level.track.find_first_of("/\\") != std::string::npos ||
            level.track == "." || level.track == "..")
            return fail("track", "must be a plain track name");
    }
    // The presence of the object is what fills level.indy: even {} does, with startingPos 0 and
    // speed 0.5.
    if (auto it = j->find("indy"); it != j->end()) {
        if (!it->is_object()) return fail("indy", "must be an object");
        IndyData indy;
        // A missing key counts as success and keeps the default. The finite test looks at the
        // float, not the double, so a number such as 1e39, which is valid JSON but too large for a
        // float, is refused.
        auto num = [&](const char* key, float& out) {
            auto f = it->find(key);
            if (f == it->end()) return true;
            if (!f->is_number()) return false;
            out = f->get<float>();
            return std::isfinite(out);
        };
        if (!num("startingPos", indy.startingPos)) return fail("indy.startingPos", "must be a number");
        if (!num("speed", indy.speed)) return fail("indy.speed", "must be a number");
        level.indy = indy;
    }
    return level;
}

// The checks build on each other: first the shape and range of each point, then the number of
// points, then the path as a whole. Later steps can therefore rely on finite coordinates within
// the limit.
std::optional<std::vector<eng::Vec3>> LoadTrack(const fs::path& file, std::string& error) {
    auto j = ReadJson(file, error);
    if (!j) return std::nullopt;
    auto fail = [&](const std::string& what) {
        error = file.string() + ": field \"bezier\" " + what;
        return std::nullopt;
    };
    if (!j->is_object()) {
        error = file.string() + ": must hold a JSON object";
        return std::nullopt;
    }
    auto it = j->find("bezier");
    if (it == j->end()) return fail("is missing");
    if (!it->is_array()) return fail("must be a list of points");
    std::vector<eng::Vec3> points;
    for (size_t i = 0; i < it->size(); ++i) {
        const json& p = (*it)[i];
        // A point with two numbers lies at z = 0.
        bool good = p.is_array() && (p.size() == 2 || p.size() == 3);
        if (good)
            for (const auto& v : p) good = good && v.is_number() && std::isfinite(v.get<double>());
        if (!good) return fail("point " + std::to_string(i) + " must be [x, y] or [x, y, z]");
        // Before the cast to float, which a larger number would overflow.
        for (const auto& v : p)
            if (std::fabs(v.get<double>()) > eng::TrackPath::kMaxCoordinate)
                return fail("point " + std::to_string(i) + " lies beyond " +
                            std::to_string(int(eng::TrackPath::kMaxCoordinate)) + " units of the origin");
        points.push_back({p[0].get<float>(), p[1].get<float>(), p.size() == 3 ? p[2].get<float>() : 0.0f});
    }
    // Neighbouring segments share an end point, hence the 1 taken off: 7 points give 6 / 3 = 2
    // segments, while 8 leave a remainder of 1 and are refused. Testing for fewer than 4 first
    // also keeps an empty list from wrapping the unsigned subtraction.
    if (points.size() < 4 || (points.size() - 1) % 3 != 0)
        return fail("needs a start point and three points per segment (4, 7, 10, ... points), not " +
                    std::to_string(points.size()));
    // Refused here, with the file named, rather than when the level that uses it comes up.
    if (std::string problem = eng::TrackPath::Check(points); !problem.empty())
        return fail("is unusable: " + problem);
    return points;
}

}  // namespace content
