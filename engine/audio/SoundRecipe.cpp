// Reading sound recipes from JSON, with a log line for every problem.
#include "engine/audio/SoundRecipe.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "engine/core/Log.h"

namespace eng {

namespace {

using Json = nlohmann::json;

// Turns JSON text into sound recipes, checked field by field, so that one bad sound is reported
// and left out while the others load. ParseSoundRecipes checks the root, then gives each sound its
// own Reader and runs ParseRecipe, which calls ParseLayer for the layers; that in turn expands
// note text through ParseNotes and NoteFrequency. The Reader carries the sound's path and its
// first error. Parsing often goes on with default values after an error, so a recipe counts only
// once Failed() has been asked at the end.
constexpr float kMaxSeconds = 60.0f;
constexpr size_t kMaxLayers = 64;
constexpr size_t kMaxPartials = 16;
constexpr size_t kMaxNotes = 4096;

// Collects the first error of one sound (and warns about unknown fields as it goes).
class Reader {
public:
    // The file name is kept as a view, so the text behind it must outlive the Reader.
    Reader(std::string_view file, std::string path) : _file(file), _path(std::move(path)) {}

    bool Failed() const { return !_error.empty(); }
    const std::string& Error() const { return _error; }

    // Keeps the first error and ignores later ones, so errors that merely follow from a bad field
    // never hide the cause. An empty field means the sound itself; path "sounds.POP" with field
    // "tempo" gives "FILE: sounds.POP.tempo: ...".
    void Fail(const std::string& field, const std::string& what) {
        if (!Failed())
            _error = std::string(_file) + ": " + _path + (field.empty() ? "" : "." + field) + ": " + what;
    }
    // Warnings leave Failed() false, so a misspelt optional field costs its setting but not the
    // sound. `at` brings its own leading dot or is empty. Call it on objects only, since it.key()
    // throws for other JSON types.
    void WarnUnknown(const Json& obj, std::initializer_list<std::string_view> known, const std::string& at) {
        for (auto it = obj.begin(); it != obj.end(); ++it)
            if (std::find(known.begin(), known.end(), it.key()) == known.end())
                Log::Warning(std::string(_file) + ": " + _path + at + "." + it.key() +
                             ": unknown field (ignored)");
    }

    // A number in [lo, hi], or `def` when absent.
    float Number(const Json& obj, const std::string& key, const std::string& field, float def, float lo,
                 float hi) {
        auto it = obj.find(key);
        if (it == obj.end()) return def;
        // A bad value records the error and yields `def`, so the caller can go on. `def` itself is
        // not checked, which lets "length" use 0 for absent although its range starts above 0.
        return Check(*it, field, lo, hi).value_or(def);
    }
    std::optional<float> Check(const Json& v, const std::string& field, float lo, float hi) {
        if (!v.is_number()) {
            Fail(field, "expected a number, found " + Dump(v));
            return std::nullopt;
        }
        // Compared as a double before narrowing, so that 1e300 is refused here and never reaches
        // the float conversion.
        double d = v.get<double>();
        if (!std::isfinite(d) || d < lo || d > hi) {
            Fail(field, Dump(v) + " is out of range [" + Fmt(lo) + ", " + Fmt(hi) + "]");
            return std::nullopt;
        }
        return float(d);
    }
    // A number or a [start, end] pair; absent → nullopt without an error.
    std::optional<std::pair<float, float>> Range(const Json& obj, const std::string& key,
                                                 const std::string& field, float lo, float hi) {
        auto it = obj.find(key);
        if (it == obj.end()) return std::nullopt;
        if (it->is_array()) {
            if (it->size() != 2) {
                Fail(field, "expected a number or [start, end], found " + Dump(*it));
                return std::nullopt;
            }
            auto a = Check((*it)[0], field + "[0]", lo, hi);
            auto b = Check((*it)[1], field + "[1]", lo, hi);
            if (!a || !b) return std::nullopt;
            return std::pair{*a, *b};
        }
        auto a = Check(*it, field, lo, hi);
        if (!a) return std::nullopt;
        // A single number becomes an equal pair: 440 gives {440, 440}, a sweep that stands still.
        return std::pair{*a, *a};
    }

    static std::string Dump(const Json& v) {
        std::string s = v.dump();
        return s.size() > 40 ? s.substr(0, 37) + "..." : s;
    }
    // A stream prints 60 as "60", where std::to_string would give "60.000000".
    static std::string Fmt(float f) {
        std::ostringstream o;
        o << f;
        return o.str();
    }

private:
    std::string_view _file;
    std::string _path;
    std::string _error;
};

std::optional<Waveform> ParseWave(std::string_view s) {
    if (s == "sine") return Waveform::Sine;
    if (s == "square") return Waveform::Square;
    if (s == "triangle") return Waveform::Triangle;
    if (s == "saw") return Waveform::Saw;
    if (s == "noise") return Waveform::Noise;
    return std::nullopt;
}

// "C4+E4:2 R:0.5 G4" → notes, starting at 0. Returns the length of the line in beats.
float ParseNotes(Reader& r, const std::string& field, std::string_view text, float beatSeconds, float gate,
                 std::vector<SoundNote>& out) {
    // At tempo 120 (0.5 s a beat) and gate 0.9, "C4+E4:2 R:0.5 G4" starts C4 and E4 at 0 for 0.9
    // s, the rest moves on half a beat, G4 starts at beat 2.5, which is 1.25 s, and 3.5 beats are
    // returned.
    float beat = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '|')) ++pos;
        if (pos >= text.size()) break;
        size_t end = text.find_first_of(" \t|", pos);
        std::string_view token =
            text.substr(pos, end == std::string_view::npos ? text.size() - pos : end - pos);
        pos = end == std::string_view::npos ? text.size() : end;

        std::string_view pitches = token;
        float beats = 1;
        // Without a colon the length stays 1 beat. The number is copied because strtod needs a
        // terminating zero, which a view does not promise.
        if (size_t colon = token.find(':'); colon != std::string_view::npos) {
            pitches = token.substr(0, colon);
            std::string num(token.substr(colon + 1));
            char* stop = nullptr;
            double d = std::strtod(num.c_str(), &stop);
            // `*stop` must be the end of the copy, so "2x" is refused. `!(d > 0)` also catches
            // NaN, which `d <= 0` would let through.
            if (num.empty() || *stop != '\0' || !(d > 0) || d > 64) {
                r.Fail(field,
                       "bad length in \"" + std::string(token) + "\" (expected NOTE:beats, beats > 0)");
                return 0;
            }
            beats = float(d);
        }
        if (pitches != "R" && pitches != "-") {
            size_t p = 0;
            // `<=` lets an empty piece reach NoteFrequency, so "C4+" and ":2" fail as not a note
            // instead of passing unseen.
            while (p <= pitches.size()) {
                size_t plus = pitches.find('+', p);
                std::string_view one =
                    pitches.substr(p, plus == std::string_view::npos ? std::string_view::npos : plus - p);
                float f = NoteFrequency(one);
                if (f <= 0) {
                    r.Fail(field, "\"" + std::string(one) + "\" in \"" + std::string(token) +
                                      "\" is not a note (e.g. C4, F#3, Bb5, R for a rest)");
                    return 0;
                }
                if (out.size() >= kMaxNotes) {
                    r.Fail(field, "more than " + std::to_string(kMaxNotes) + " notes");
                    return 0;
                }
                // The notes of a chord share one start, since `beat` moves only after the whole
                // token. The gate shortens the sound, not the step to the next note.
                out.push_back({beat * beatSeconds, beats * beatSeconds * gate, f});
                if (plus == std::string_view::npos) break;
                p = plus + 1;
            }
        }
        beat += beats;
    }
    return beat;
}

// `at` is the layer's path inside the sound, such as "layers[0]", and `tempo` must be above 0.
// After an error the returned layer may be half filled, so it is of use only while the Reader has
// not failed.
SoundLayer ParseLayer(Reader& r, const Json& j, const std::string& at, float tempo) {
    SoundLayer L;
    if (!j.is_object()) {
        r.Fail(at, "expected an object, found " + Reader::Dump(j));
        return L;
    }
    r.WarnUnknown(j,
                  {"wave", "freq", "sweep", "duration", "at", "volume", "attack", "decay", "sustain",
                   "release", "duty", "partials", "lowpass", "seed", "notes", "gate", "repeat"},
                  "." + at);
    auto f = [&](const char* k) { return at + "." + k; };

    auto wave = j.find("wave");
    if (wave == j.end()) {
        r.Fail(f("wave"), "missing (sine, square, triangle, saw or noise)");
    } else if (!wave->is_string() || !ParseWave(wave->get<std::string>())) {
        r.Fail(f("wave"),
               "unknown waveform " + Reader::Dump(*wave) + " (sine, square, triangle, saw or noise)");
    } else {
        L.wave = *ParseWave(wave->get<std::string>());
    }

    bool hasNotes = j.contains("notes");
    // A tone needs a frequency, while a note line brings its own pitches and noise may do without.
    if (auto fr = r.Range(j, "freq", f("freq"), 20, 20000)) {
        L.freqStart = fr->first;
        L.freqEnd = fr->second;
    } else if (!hasNotes && L.wave != Waveform::Noise && !j.contains("freq")) {
        r.Fail(f("freq"), "missing (a frequency in Hz, or [start, end])");
    }
    if (auto sweep = j.find("sweep"); sweep != j.end()) {
        if (*sweep == "exp")
            L.expSweep = true;
        else if (*sweep == "linear")
            L.expSweep = false;
        else
            r.Fail(f("sweep"), "expected \"exp\" or \"linear\", found " + Reader::Dump(*sweep));
    }
    L.at = r.Number(j, "at", f("at"), 0, 0, kMaxSeconds);
    L.volume = r.Number(j, "volume", f("volume"), 1, 0, 4);
    // The envelope fields pass the struct's own values as defaults, so those numbers are kept in
    // one place, the header.
    L.attack = r.Number(j, "attack", f("attack"), L.attack, 0, kMaxSeconds);
    L.decay = r.Number(j, "decay", f("decay"), L.decay, 0, kMaxSeconds);
    L.sustain = r.Number(j, "sustain", f("sustain"), L.sustain, 0, 1);
    L.release = r.Number(j, "release", f("release"), L.release, 0, kMaxSeconds);
    L.duty = r.Number(j, "duty", f("duty"), 0.5f, 0.01f, 0.99f);
    L.seed = uint32_t(r.Number(j, "seed", f("seed"), 1, 0, 1e9f));
    if (auto lp = r.Range(j, "lowpass", f("lowpass"), 20, 20000)) {
        L.lowpass = true;
        L.cutoffStart = lp->first;
        L.cutoffEnd = lp->second;
    }
    if (auto parts = j.find("partials"); parts != j.end()) {
        if (!parts->is_array() || parts->size() > kMaxPartials) {
            r.Fail(f("partials"), "expected up to " + std::to_string(kMaxPartials) + " [ratio, gain] pairs");
        } else {
            for (size_t i = 0; i < parts->size(); ++i) {
                const Json& p = (*parts)[i];
                std::string pf = f("partials") + "[" + std::to_string(i) + "]";
                if (!p.is_array() || p.size() != 2) {
                    r.Fail(pf, "expected [ratio, gain], found " + Reader::Dump(p));
                    break;
                }
                auto ratio = r.Check(p[0], pf + "[0]", 0.01f, 32);
                auto gain = r.Check(p[1], pf + "[1]", 0, 4);
                if (ratio && gain) L.partials.push_back({*ratio, *gain});
            }
        }
    }

    if (hasNotes) {
        const Json& notes = j["notes"];
        float gate = r.Number(j, "gate", f("gate"), 0.9f, 0.05f, 1);
        // Cut to a whole number, so 2.7 plays the line twice.
        int repeat = int(r.Number(j, "repeat", f("repeat"), 1, 1, 64));
        if (!notes.is_string()) {
            r.Fail(f("notes"), "expected a string of notes such as \"C4+E4:2 R G4\"");
            return L;
        }
        // The tempo range of 20 to 400 keeps a beat between 0.15 and 3 s and rules out a division
        // by zero.
        float beatSeconds = 60.0f / tempo;
        std::vector<SoundNote> line;
        float beats = ParseNotes(r, f("notes"), notes.get<std::string>(), beatSeconds, gate, line);
        // An error from an earlier field of the layer ends it here too, before the notes are
        // multiplied out.
        if (r.Failed()) return L;
        // Zero beats without an error means that the text held only blanks and bar lines.
        if (beats <= 0) {
            r.Fail(f("notes"), "no notes");
            return L;
        }
        float lineSeconds = beats * beatSeconds;
        // Checked before any copies are made. A line of 1.75 s may be repeated 34 times (59.5 s)
        // but not 35 times (61.25 s).
        if (lineSeconds * float(repeat) > kMaxSeconds || line.size() * size_t(repeat) > kMaxNotes) {
            r.Fail(f("notes"), "the line is longer than " + Reader::Fmt(kMaxSeconds) + " s");
            return L;
        }
        for (int k = 0; k < repeat; ++k)
            for (SoundNote n : line) {
                // `n` is a copy, so each round shifts the original times by k whole lines, closing
                // rests included: round 1 of a 1.75 s line starts at 1.75 s.
                n.start += float(k) * lineSeconds;
                L.notes.push_back(n);
            }
        // The length comes from the notes alone; a "duration" given beside them is not read.
        L.duration = lineSeconds * float(repeat);
    } else {
        auto d = j.find("duration");
        if (d == j.end())
            r.Fail(f("duration"), "missing (seconds)");
        else if (auto v = r.Check(*d, f("duration"), 0.001f, kMaxSeconds))
            L.duration = *v;
    }
    return L;
}

SoundRecipe ParseRecipe(Reader& r, const std::string& name, const Json& j) {
    SoundRecipe rec;
    rec.name = name;
    if (!j.is_object()) {
        r.Fail("", "expected an object with \"layers\", found " + Reader::Dump(j));
        return rec;
    }
    r.WarnUnknown(j, {"volume", "length", "loop", "tempo", "layers"}, "");
    rec.volume = r.Number(j, "volume", "volume", 1, 0, 4);
    rec.length = r.Number(j, "length", "length", 0, 0.001f, kMaxSeconds);
    if (auto loop = j.find("loop"); loop != j.end()) {
        if (loop->is_boolean())
            rec.loop = loop->get<bool>();
        else
            r.Fail("loop", "expected true or false, found " + Reader::Dump(*loop));
    }
    float tempo = r.Number(j, "tempo", "tempo", 120, 20, 400);
    auto layers = j.find("layers");
    if (layers == j.end() || !layers->is_array() || layers->empty()) {
        r.Fail("layers", "missing or empty (a list of layers)");
        return rec;
    }
    if (layers->size() > kMaxLayers) {
        r.Fail("layers", "more than " + std::to_string(kMaxLayers) + " layers");
        return rec;
    }
    // Stops after the first layer with an error, since the sound is lost by then.
    for (size_t i = 0; i < layers->size() && !r.Failed(); ++i)
        rec.layers.push_back(ParseLayer(r, (*layers)[i], "layers[" + std::to_string(i) + "]", tempo));
    // Needed on top of the limits of the single fields: a layer may start at 40 s and last 30 s,
    // each allowed alone, and so end at 70 s.
    if (!r.Failed() && rec.TotalLength() > kMaxSeconds)
        r.Fail("length", "the sound would be longer than " + Reader::Fmt(kMaxSeconds) + " s");
    return rec;
}

}  // namespace

// An explicit length wins even when the layers run longer. Otherwise the latest layer end counts,
// and a recipe without layers gives 0.
float SoundRecipe::TotalLength() const {
    if (length > 0) return length;
    float end = 0;
    for (const SoundLayer& l : layers) end = std::max(end, l.at + l.duration);
    return end;
}

// Works out a MIDI note number and from it the equal-tempered pitch. "A4" gives (4 + 1) * 12 + 9 =
// 69 and so 440 Hz; "C4" gives 60, nine semitones lower, about 261.6 Hz.
float NoteFrequency(std::string_view note) {
    if (note.size() < 2) return 0;
    static constexpr int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    char letter = note[0];
    // Small letters count too. Only a second 'b' is a flat: "bb3" is B flat 3, "b3" is plain B 3.
    if (letter >= 'a' && letter <= 'g') letter = char(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'G') return 0;
    int semitone = kSemitone[letter - 'A'];
    size_t i = 1;
    if (note[i] == '#') {
        ++semitone;
        ++i;
    } else if (note[i] == 'b') {
        --semitone;
        ++i;
    }
    // Exactly one digit from 0 to 8 must be left: "C#" has none and "C10" has one too many.
    if (i >= note.size() || i + 1 < note.size() || note[i] < '0' || note[i] > '8') return 0;
    int octave = note[i] - '0';
    // An accidental may cross the octave: "Cb4" gives 60 - 1 = 59, the same as "B3".
    int midi = (octave + 1) * 12 + semitone;
    return 440.0f * std::pow(2.0f, float(midi - 69) / 12.0f);
}

SoundRecipeSet ParseSoundRecipes(std::string_view text, std::string_view file) {
    SoundRecipeSet set;
    Json root;
    try {
        root = Json::parse(text.begin(), text.end());
    } catch (const Json::exception& e) {
        Log::Error(std::string(file) + ": not valid JSON (" + e.what() + "); every sound will be silent");
        return set;
    }
    // contains() has to come before `[]`, which would add the missing key to this non-const
    // object.
    if (!root.is_object() || !root.contains("sounds") || !root["sounds"].is_object()) {
        Log::Error(std::string(file) +
                   ": sounds: missing (an object from sound name to recipe); every sound will be silent");
        return set;
    }
    set.readable = true;
    for (auto it = root.begin(); it != root.end(); ++it)
        if (it.key() != "sounds" && it.key() != "sampleRate")
            Log::Warning(std::string(file) + ": " + it.key() + ": unknown field (ignored)");
    if (auto rate = root.find("sampleRate"); rate != root.end()) {
        // 44100.0 is refused, since JSON keeps it as a floating-point number. A bad rate costs no
        // sound; the default stays.
        if (rate->is_number_integer() && rate->get<int64_t>() >= 8000 && rate->get<int64_t>() <= 96000)
            set.sampleRate = int(rate->get<int64_t>());
        else
            Log::Error(std::string(file) + ": sampleRate: " + Reader::Dump(*rate) +
                       " is not a whole number in [8000, 96000]; using 44100");
    }
    const Json& sounds = root["sounds"];
    for (auto it = sounds.begin(); it != sounds.end(); ++it) {
        Reader r(file, "sounds." + it.key());
        SoundRecipe rec = ParseRecipe(r, it.key(), it.value());
        // Each sound name goes into just one of the two maps, so a lookup can tell a broken sound
        // from an unknown one.
        if (r.Failed()) {
            Log::Error(r.Error() + "; \"" + it.key() + "\" will be silent");
            set.broken.emplace(it.key(), r.Error());
        } else {
            set.recipes.emplace(it.key(), std::move(rec));
        }
    }
    return set;
}

}  // namespace eng
