// SoundBank: the game's named clips, made once at start. Every recipe of the recipe file
// (content/sounds.json, see SoundRecipe.h) is synthesised; a WAV file of the same name in the
// WAV folder (content/sounds/NAME.wav) takes the recipe's place, and a WAV without a recipe
// joins as well. Loading never fails: a damaged WAV is logged and the recipe used instead, a
// broken or missing recipe gives a short silent clip, and asking for an unknown name logs and
// returns a silent clip too. The bank keeps the clips; sources share them.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace eng {

enum class ClipOrigin { Recipe, Wav, Silent };

class SoundBank {
public:
    // Reads `recipeFile` and the *.wav files of `wavFolder` (which need not exist).
    void Load(const std::filesystem::path& recipeFile, const std::filesystem::path& wavFolder);
    // Load(contentDir / "sounds.json", contentDir / "sounds").
    void LoadContent(const std::filesystem::path& contentDir);

    bool Has(std::string_view name) const;
    // The clip of `name`; an unknown name logs an error once and gives a silent clip.
    ClipPtr Clip(std::string_view name) const;
    // Where a clip came from; Silent for unknown names.
    ClipOrigin Origin(std::string_view name) const;
    std::vector<std::string> Names() const;
    int SampleRate() const { return _sampleRate; }

private:
    struct Entry {
        ClipPtr clip;
        ClipOrigin origin = ClipOrigin::Silent;
    };
    std::map<std::string, Entry, std::less<>> _clips;
    mutable std::map<std::string, Entry, std::less<>> _missing;  // silent stand-ins handed out
    std::string _recipeFile;
    int _sampleRate = 44100;
};

}  // namespace eng
