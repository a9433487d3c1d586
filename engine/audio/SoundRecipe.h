// Sound recipes: the small description from which the synthesiser makes a clip, and the reader
// of content/sounds.json. The file format (every field but "wave" and, for tones, "freq" and
// "duration" may be left out):
//
//   { "sampleRate": 44100,
//     "sounds": {
//       "NAME": { "volume": 0.8,        master gain (default 1)
//                 "length": 2.0,        seconds; default: where the last layer ends
//                 "loop": false,        a looping sound wraps its tail onto its start
//                 "tempo": 120,         beats per minute of the note layers
//                 "layers": [ LAYER, ... ] } } }
//
//   LAYER: "wave": "sine" | "square" | "triangle" | "saw" | "noise"
//          "freq": 440 or [start, end]  Hz, swept over the layer ("sweep": "exp" (default) | "linear")
//          "duration": 0.2              seconds, release included
//          "at": 0.0                    start, seconds into the sound
//          "volume": 1.0
//          "attack", "decay", "sustain", "release": the envelope (0.005, 0, 1, 0.05)
//          "duty": 0.5                  pulse width of "square"
//          "partials": [[2, 0.3], ...]  extra sine partials: [frequency ratio, gain]
//          "lowpass": 2000 or [start, end]  one-pole low-pass cutoff, Hz, swept like "freq"
//          "seed": 7                    of "noise"
//          "notes": "C4+E4+G4:2 R:1 A4:0.5"  instead of freq and duration: notes (letter, optional
//                 # or b, octave), chords joined by +, R a rest, :beats (default 1); each note
//                 sounds for "gate" (0.9) of its beats with the layer's wave and envelope;
//                 "repeat": 2 plays the whole line again.
//
// Reading logs every problem with the file and the field ("content/sounds.json:
// sounds.MATCH.layers[0].wave: ..."); a sound with any error is reported broken and becomes a
// short silent clip, unknown fields are warned about and ignored. Nothing throws.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class Waveform { Sine, Square, Triangle, Saw, Noise };

struct SoundPartial {
    float ratio = 1;
    float gain = 0;
};

struct SoundNote {
    float start = 0;   // seconds from the layer's start
    float length = 0;  // seconds that it sounds
    float freq = 0;
};

struct SoundLayer {
    Waveform wave = Waveform::Sine;
    float freqStart = 440;
    float freqEnd = 440;
    bool expSweep = true;
    float at = 0;
    float duration = 0;  // for note layers: the whole line, repeats included
    float volume = 1;
    float attack = 0.005f;
    float decay = 0;
    float sustain = 1;
    float release = 0.05f;
    float duty = 0.5f;
    std::vector<SoundPartial> partials;
    bool lowpass = false;
    float cutoffStart = 20000;
    float cutoffEnd = 20000;
    uint32_t seed = 1;
    std::vector<SoundNote> notes;  // empty: a single tone
};

struct SoundRecipe {
    std::string name;
    float volume = 1;
    float length = 0;  // 0: up to the end of the last layer
    bool loop = false;
    std::vector<SoundLayer> layers;

    // The length that the synthesiser makes.
    float TotalLength() const;
};

struct SoundRecipeSet {
    int sampleRate = 44100;
    std::map<std::string, SoundRecipe, std::less<>> recipes;  // the usable ones
    std::map<std::string, std::string, std::less<>> broken;   // name → first problem
    bool readable = false;  // the file parsed as JSON with a "sounds" object
};

// Parses the text of a recipe file; `file` names it in log lines.
SoundRecipeSet ParseSoundRecipes(std::string_view text, std::string_view file);

// Frequency of a note name such as "A4" (440), "C#5", "Bb3"; 0 when it is not one.
float NoteFrequency(std::string_view note);

}  // namespace eng
