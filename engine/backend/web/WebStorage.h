// Saved progress in the browser: a folder of the module's file system kept in IndexedDB
// (IDBFS). Load fills the folder from the database before the game reads its settings;
// Sync writes the folder back, called after every settings write, so that closing the tab a
// moment later keeps what was saved. Writes never overlap: one asked for while another runs
// follows it.
#pragma once

#include <string>

namespace eng::WebStorage {

// Mounts `folder` (made if missing) and loads it; `done` runs once the files are there (or,
// when the browser keeps no storage, at once, with a warning: the game then plays unsaved).
void Load(const std::string& folder, void (*done)(void* user), void* user);
// Writes the folder to the database in the background.
void Sync();
// Whether a write is running or waiting (for tests that reload the page after a save).
bool Busy();

}  // namespace eng::WebStorage
