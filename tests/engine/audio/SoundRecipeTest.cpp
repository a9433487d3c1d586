/*
 * Feeds JSON text to the recipe parser and checks both the recipes it returns and the messages it
 * logs. The parser sorts sounds into two groups, recipes that can be used and names that are
 * broken, and falls back to defaults for optional values. A LogCapture has to exist before the
 * parse call for its messages to be seen. The larger tests are tables in which a row pairs an
 * input with a piece of the expected message, so a new rule can be covered by adding a row.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/audio/SoundRecipe.h"
#include "engine/core/Log.h"

namespace {

std::string OneSound(const std::string& body) {
    return R"({"sounds": {"S": )" + body + "}}";
}

TEST(SoundRecipe, ReadsFieldsAndFillsDefaults) {
    eng::LogCapture cap;
    auto set = eng::ParseSoundRecipes(R"({"sampleRate": 22050, "sounds": {
        "pop": {"volume": 0.5, "layers": [
            {"wave": "square", "freq": [400, 800], "duration": 0.3, "sweep": "linear", "duty": 0.25,
             "partials": [[2, 0.5]], "lowpass": 1000, "at": 0.1},
            {"wave": "noise", "duration": 0.1, "seed": 4}]}}})",
                                      "test.json");
    EXPECT_TRUE(set.readable);
    EXPECT_EQ(set.sampleRate, 22050);
    // An empty log also shows that every field used in this text is known to the parser, since an
    // unknown one would leave a warning.
    EXPECT_TRUE(cap.Lines().empty());
    ASSERT_EQ(set.recipes.count("pop"), 1u);
    const eng::SoundRecipe& r = set.recipes.at("pop");
    EXPECT_FLOAT_EQ(r.volume, 0.5f);
    ASSERT_EQ(r.layers.size(), 2u);
    const eng::SoundLayer& a = r.layers[0];
    EXPECT_EQ(a.wave, eng::Waveform::Square);
    EXPECT_FLOAT_EQ(a.freqStart, 400);
    EXPECT_FLOAT_EQ(a.freqEnd, 800);
    EXPECT_FALSE(a.expSweep);
    EXPECT_FLOAT_EQ(a.duty, 0.25f);
    ASSERT_EQ(a.partials.size(), 1u);
    EXPECT_FLOAT_EQ(a.partials[0].ratio, 2);
    EXPECT_TRUE(a.lowpass);
    // A single number sets both ends of the cutoff sweep, so the filter stays at 1000 throughout.
    EXPECT_FLOAT_EQ(a.cutoffStart, 1000);
    EXPECT_FLOAT_EQ(a.cutoffEnd, 1000);
    // Attack and sustain aren't in the text; these are the defaults.
    EXPECT_FLOAT_EQ(a.attack, 0.005f);
    EXPECT_FLOAT_EQ(a.sustain, 1.0f);
    EXPECT_EQ(r.layers[1].wave, eng::Waveform::Noise);
    // The first layer starts at 0.1 s and lasts 0.3 s, so it ends at 0.4 s. The noise is over at
    // 0.1 s and doesn't extend the sound.
    EXPECT_FLOAT_EQ(r.TotalLength(), 0.4f);
}

TEST(SoundRecipe, NotesBecomeTimedNotesWithChordsRestsAndRepeats) {
    auto set = eng::ParseSoundRecipes(
        OneSound(
            R"({"tempo": 120, "layers": [{"wave": "sine", "notes": "C4+E4:2 R A4:0.5", "gate": 0.5, "repeat": 2}]})"),
        "t.json");
    ASSERT_EQ(set.recipes.count("S"), 1u);
    const eng::SoundLayer& l = set.recipes.at("S").layers[0];
    // A beat is 0.5 s; the line is 3.5 beats = 1.75 s, played twice.
    EXPECT_FLOAT_EQ(l.duration, 3.5f);
    // One pass gives three notes, two from the chord and one A4, as a rest takes time but makes no
    // entry. Two passes make six, so index 5 is the A4 of the second pass.
    ASSERT_EQ(l.notes.size(), 6u);
    EXPECT_FLOAT_EQ(l.notes[0].start, 0);
    EXPECT_FLOAT_EQ(l.notes[1].start, 0);
    EXPECT_NEAR(l.notes[0].freq, 261.63f, 0.01f);
    EXPECT_NEAR(l.notes[1].freq, 329.63f, 0.01f);
    EXPECT_FLOAT_EQ(l.notes[0].length, 0.5f);  // 2 beats × 0.5 s × gate 0.5
    EXPECT_FLOAT_EQ(l.notes[2].start, 1.5f);   // after the chord and the rest
    EXPECT_FLOAT_EQ(l.notes[2].freq, 440.0f);
    EXPECT_FLOAT_EQ(l.notes[5].start, 1.75f + 1.5f);
}

TEST(SoundRecipe, NoteNames) {
    struct Case {
        const char* name;
        float hz;
    };
    // A result of 0 means the text isn't a note. Pitches are counted in semitones from A4: C4 is
    // nine below, 440 × 2^(-9/12) = 261.626. Sharps and flats meet at the same pitch, lower case
    // is accepted, and a wrong letter, a missing octave, C9, a second digit or an empty name gives
    // 0.
    const Case cases[] = {{"A4", 440.0f},    {"A5", 880.0f},    {"C4", 261.626f}, {"C#4", 277.183f},
                          {"Db4", 277.183f}, {"Bb3", 233.082f}, {"e2", 82.407f},  {"H4", 0},
                          {"C", 0},          {"C9", 0},         {"C44", 0},       {"", 0}};
    for (const Case& c : cases) EXPECT_NEAR(eng::NoteFrequency(c.name), c.hz, 0.01f) << c.name;
}

TEST(SoundRecipe, EachProblemIsLoggedWithFileAndFieldAndTheSoundIsBroken) {
    struct Case {
        const char* body;
        const char* message;
    };
    // Each body has one fault and is otherwise complete, because the loop below insists on a
    // single error. The messages are fragments: some carry the file name in front, others start at
    // the field's path. In the row with 60 beats repeated 64 times the complaint is about the
    // whole line, 3840 beats, and not about either number.
    const Case cases[] = {
        {R"({"layers": [{"wave": "sinus", "freq": 440, "duration": 1}]})",
         "t.json: sounds.S.layers[0].wave: unknown waveform \"sinus\""},
        {R"({"layers": [{"freq": 440, "duration": 1}]})", "sounds.S.layers[0].wave: missing"},
        {R"({"layers": [{"wave": "sine", "duration": 1}]})", "sounds.S.layers[0].freq: missing"},
        {R"({"layers": [{"wave": "sine", "freq": 440}]})", "sounds.S.layers[0].duration: missing"},
        {R"({"layers": [{"wave": "sine", "freq": "high", "duration": 1}]})",
         "sounds.S.layers[0].freq: expected a number"},
        {R"({"layers": [{"wave": "sine", "freq": [440], "duration": 1}]})",
         "sounds.S.layers[0].freq: expected a number or [start, end]"},
        {R"({"layers": [{"wave": "sine", "freq": [440, 5], "duration": 1}]})",
         "sounds.S.layers[0].freq[1]: 5 is out of range"},
        {R"({"layers": [{"wave": "sine", "freq": 440, "duration": 1e9}]})", "sounds.S.layers[0].duration: "},
        {R"({"layers": [{"wave": "sine", "freq": 440, "duration": 1, "sustain": 2}]})",
         "sounds.S.layers[0].sustain: 2 is out of range"},
        {R"({"layers": [{"wave": "sine", "freq": 440, "duration": 1, "sweep": "log"}]})",
         "sounds.S.layers[0].sweep: expected \"exp\" or \"linear\""},
        {R"({"layers": [{"wave": "sine", "freq": 440, "duration": 1, "partials": [[2]]}]})",
         "sounds.S.layers[0].partials[0]: expected [ratio, gain]"},
        {R"({"layers": [{"wave": "sine", "notes": "C4 X9 E4"}]})", "sounds.S.layers[0].notes: \"X9\""},
        {R"({"layers": [{"wave": "sine", "notes": "C4:zero"}]})", "sounds.S.layers[0].notes: bad length"},
        {R"({"layers": [{"wave": "sine", "notes": 5}]})", "sounds.S.layers[0].notes: expected a string"},
        {R"({"layers": [{"wave": "sine", "notes": "C4:60", "repeat": 64}]})",
         "sounds.S.layers[0].notes: the line"},
        {R"({"layers": []})", "sounds.S.layers: missing or empty"},
        {R"({"volume": 0.5})", "sounds.S.layers: missing or empty"},
        {R"({"loop": "yes", "layers": [{"wave": "sine", "freq": 440, "duration": 1}]})",
         "sounds.S.loop: expected true or false"},
        {R"({"layers": [7]})", "sounds.S.layers[0]: expected an object"},
        {R"("beep")", "sounds.S: expected an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        eng::LogCapture cap;
        auto set = eng::ParseSoundRecipes(OneSound(c.body), "t.json");
        // The file counts as readable even though its only sound is broken; the flag is about the
        // file as a whole.
        EXPECT_TRUE(set.readable);
        EXPECT_EQ(set.recipes.count("S"), 0u);
        ASSERT_EQ(set.broken.count("S"), 1u);
        // This must hold before the next line, which uses the first log line as its failure text.
        // With one error in total, the fragment and the "will be silent" notice checked below are
        // also known to be in the same message.
        ASSERT_EQ(cap.Count(eng::LogLevel::Error), 1);
        EXPECT_EQ(cap.Count(eng::LogLevel::Error, c.message), 1) << cap.Lines()[0].message;
        EXPECT_EQ(cap.Count(eng::LogLevel::Error, "\"S\" will be silent"), 1);
    }
}

TEST(SoundRecipe, ABrokenSoundLeavesTheOthersAlone) {
    eng::LogCapture cap;
    auto set = eng::ParseSoundRecipes(R"({"sounds": {
        "good": {"layers": [{"wave": "sine", "freq": 440, "duration": 0.1}]},
        "bad": {"layers": [{"wave": "sine", "freq": -3, "duration": 0.1}]}}})",
                                      "t.json");
    // The negative frequency costs only its own sound: the good one is kept, and one error is
    // logged, not one for each sound in the file.
    EXPECT_EQ(set.recipes.count("good"), 1u);
    EXPECT_EQ(set.broken.count("bad"), 1u);
    EXPECT_EQ(cap.Count(eng::LogLevel::Error), 1);
}

TEST(SoundRecipe, UnreadableFilesAndStrangeTopLevelValuesAreReported) {
    struct Case {
        const char* text;
        eng::LogLevel level;
        const char* message;
        bool readable;
    };
    // A file is unreadable when it isn't JSON or has no sounds. A bad sample rate is an error but
    // leaves it readable, and unknown fields bring only a warning.
    const Case cases[] = {
        {"{ \"sounds\": { ", eng::LogLevel::Error, "t.json: not valid JSON", false},
        {"[1, 2]", eng::LogLevel::Error, "t.json: sounds: missing", false},
        {R"({"sound": {}})", eng::LogLevel::Error, "t.json: sounds: missing", false},
        {R"({"sounds": {}, "sampleRate": 5})", eng::LogLevel::Error, "t.json: sampleRate: 5 is not", true},
        {R"({"sounds": {}, "rate": 5})", eng::LogLevel::Warning, "t.json: rate: unknown field", true},
        {R"({"sounds": {"S": {"layers": [{"wave": "sine", "freq": 440, "duration": 1, "frq": 2}]}}})",
         eng::LogLevel::Warning, "t.json: sounds.S.layers[0].frq: unknown field (ignored)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        eng::LogCapture cap;
        auto set = eng::ParseSoundRecipes(c.text, "t.json");
        EXPECT_EQ(set.readable, c.readable);
        EXPECT_EQ(cap.Count(c.level, c.message), 1);
        // 44100 is the default, and the rejected value of 5 falls back to it as well.
        EXPECT_EQ(set.sampleRate, 44100);
    }
}

}  // namespace
