// The game's sound list from content: one entry per SoundClipId, its clip made by the engine's
// SoundBank from content/sounds.json (a recipe per id name) or content/sounds/<NAME>.wav.
// Ids without a recipe or WAV get a short silent clip and a log line; nothing fails.
#pragma once

#include <filesystem>
#include <vector>

#include "engine/audio/SoundBank.h"
#include "game/audio/SoundManager.h"

namespace korvo {

std::vector<SoundClipEntry> SoundListFromBank(const eng::SoundBank& bank);
std::vector<SoundClipEntry> LoadSoundList(const std::filesystem::path& contentDir);
// LoadSoundList on a worker thread, begun at once, so that the synthesiser does not hold up the
// first frames. Its log lines are written by the thread that takes the list, when it takes it.
SoundManager::PendingSoundList SoundListInBackground(const std::filesystem::path& contentDir);
// Begins that work now, before the game's world exists (while a window opens, say): the next
// SoundListInBackground for the same folder takes it over instead of starting again. A second
// call replaces a list nobody took.
void MakeSoundListAhead(const std::filesystem::path& contentDir);

}  // namespace korvo
