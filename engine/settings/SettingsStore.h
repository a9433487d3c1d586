// The player's settings and progress: integers by key, kept in one JSON file.
//
// Lives in memory until Open() binds it to a file. From then on every change is written at
// the end of the frame in which it happened (Phase::EndOfFrame) and on Save(), atomically:
// a reader or a crash sees either the previous file or the new one, never a mix.
// A damaged or unreadable file is reported once, kept aside as "<file>.bad", and the store
// starts empty; nothing here throws or stops the game.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/World.h"

namespace eng {

class SettingsStore : public WorldSystem {
public:
    static constexpr Phase kPhases[] = {Phase::EndOfFrame};

    explicit SettingsStore(World& world);
    ~SettingsStore() override;

    int GetInt(std::string_view key, int defaultValue = 0) const;
    void SetInt(std::string_view key, int value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    // Writes now if anything changed since the last write (and a file is open).
    void Save();
    // Replaces the values in memory with the file's. A missing file is a first run: true, empty.
    // False when the file was damaged or unreadable (it is kept aside; the store is empty but
    // bound to `file`, so the next save writes a sound one).
    bool Open(const std::filesystem::path& file);

    // $XDG_DATA_HOME/bubbletrack/settings.json, else ~/.local/share/bubbletrack/settings.json.
    static std::filesystem::path DefaultPath();

    const std::filesystem::path& File() const { return _file; }
    bool IsOpen() const { return !_file.empty(); }
    // Changed since the last successful write.
    bool IsDirty() const { return _dirty; }
    // Successful writes of the file so far: a storage that must be told of each (the
    // browser's) compares it after each frame.
    uint64_t WriteCount() const { return _writes; }

    void RunPhase(World& world, Phase phase) override;

private:
    bool WriteFile();

    std::map<std::string, int, std::less<>> _values;
    std::filesystem::path _file;
    bool _dirty = false;
    uint64_t _writes = 0;
    bool _warnedWriteFailure = false;  // one warning per run of failed writes
};

}  // namespace eng
