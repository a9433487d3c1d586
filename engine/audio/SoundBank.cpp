// SoundBank: recipes, WAV overrides and their fallbacks.
#include "engine/audio/SoundBank.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "engine/audio/ClipSynth.h"
#include "engine/audio/SoundRecipe.h"
#include "engine/audio/WavFile.h"
#include "engine/core/FileRead.h"
#include "engine/core/Log.h"

namespace eng {

namespace {
// Builds the text for the load log, such as "mono, 16-bit, 44100 Hz, 0.5 s".
std::string Describe(const AudioClip& c) {
    std::ostringstream o;
    o << (c.Channels() == 2 ? "stereo" : "mono") << ", "
      << (c.Format() == SampleFormat::Int16 ? "16-bit" : "float") << ", " << c.SampleRate() << " Hz, "
      << c.Duration() << " s";
    return o.str();
}
}  // namespace

void SoundBank::LoadContent(const std::filesystem::path& contentDir) {
    Load(contentDir / "sounds.json", contentDir / "sounds");
}

void SoundBank::Load(const std::filesystem::path& recipeFile, const std::filesystem::path& wavFolder) {
    _clips.clear();
    _missing.clear();
    _recipeFile = recipeFile.string();

    SoundRecipeSet set;
    std::string text, readError;
    if (!ReadRegularFile(recipeFile, text, readError)) {
        // The set stays empty with its default sample rate, and loading goes on, so WAV files
        // still get in.
        Log::Error(_recipeFile + ": " + readError + "; sounds without a WAV file will be silent");
    } else {
        set = ParseSoundRecipes(text, _recipeFile);
    }
    // Must be set before the loops below, which make recipe clips and silent clips at this rate.
    _sampleRate = set.sampleRate;

    // WAV files first: they win over recipes of the same name.
    std::error_code ec;
    // With the error code passed in, a folder that does not exist gives false instead of throwing.
    if (std::filesystem::is_directory(wavFolder, ec)) {
        for (const auto& item : std::filesystem::directory_iterator(wavFolder, ec)) {
            const auto& path = item.path();
            // The comparison is exact, so "door.WAV" is skipped; "door.wav" becomes the sound
            // "door".
            if (path.extension() != ".wav") continue;
            std::string name = path.stem().string();
            WavReadResult wav = ReadWavFile(path, name);
            if (wav.clip) {
                Log::Info(
                    path.string() + ": WAV loaded for \"" + name + "\" (" + Describe(*wav.clip) + ")" +
                    (set.recipes.count(name) || set.broken.count(name) ? " in place of its recipe" : ""));
                _clips[name] = {wav.clip, ClipOrigin::Wav};
            } else {
                // Nothing is stored for a damaged file. The name stays free in _clips, which lets
                // the recipe loop below fill it.
                bool hasRecipe = set.recipes.count(name) != 0;
                Log::Warning(
                    path.string() + ": damaged WAV (" + wav.error + "); " +
                    (hasRecipe ? "using the recipe instead" : "no recipe either, the sound will be silent"));
            }
        }
    }
    for (const auto& [name, recipe] : set.recipes)
        if (!_clips.count(name)) _clips[name] = {SynthesizeClip(recipe, _sampleRate), ClipOrigin::Recipe};
    // Broken recipes come last and get a 0.05 s silent clip, unless a WAV took the name. They
    // count as known names, so Clip returns them without logging an error.
    for (const auto& [name, reason] : set.broken)
        if (!_clips.count(name))
            _clips[name] = {AudioClip::Silent(name, 0.05f, _sampleRate), ClipOrigin::Silent};
}

bool SoundBank::Has(std::string_view name) const {
    return _clips.find(name) != _clips.end();
}

ClipPtr SoundBank::Clip(std::string_view name) const {
    if (auto it = _clips.find(name); it != _clips.end()) return it->second.clip;
    if (auto it = _missing.find(name); it != _missing.end()) return it->second.clip;
    Log::Error((_recipeFile.empty() ? std::string("sound bank") : _recipeFile) + ": sounds." +
               std::string(name) + ": no recipe and no WAV file; it will be silent");
    auto clip = AudioClip::Silent(std::string(name), 0.05f, _sampleRate);
    _missing[std::string(name)] = {clip, ClipOrigin::Silent};
    return clip;
}

ClipOrigin SoundBank::Origin(std::string_view name) const {
    auto it = _clips.find(name);
    return it == _clips.end() ? ClipOrigin::Silent : it->second.origin;
}

std::vector<std::string> SoundBank::Names() const {
    std::vector<std::string> out;
    // The map is ordered, so names come out sorted, broken recipes included.
    for (const auto& [name, e] : _clips) out.push_back(name);
    return out;
}

}  // namespace eng
