// The player's settings and progress: integers by key, kept in one JSON file.
//
// Lives in memory until Open() binds it to a file. From then on every change is written at
// the end of the frame in which it happened (Phase::EndOfFrame) and on Save(), atomically:
// a reader or a crash sees either the previous file or the new one, never a mix.
// A damaged file is reported once and kept aside as "<file>.bad" (then ".bad.2", … never over
// an older copy); its valid keys are kept and written to a fresh file. An unreadable one
// (permissions, I/O error) is left where it is and nothing is written over it this run.
// Nothing here throws or stops the game.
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
    // False when the file was damaged (kept aside, its valid keys kept, the next save writes
    // a sound one) or unreadable (left alone; the store stays in memory: IsReadOnly()).
    bool Open(const std::filesystem::path& file);

    // $XDG_DATA_HOME/bubbletrack/settings.json, else ~/.local/share/bubbletrack/settings.json.
    static std::filesystem::path DefaultPath();

    const std::filesystem::path& File() const { return _file; }
    bool IsOpen() const { return !_file.empty(); }
    // Bound to a file that must not be written over this run.
    bool IsReadOnly() const { return _readOnly; }
    // Changed since the last successful write.
    bool IsDirty() const { return _dirty; }
    // Writes that failed in a row; the end-of-frame tries wait 1, 3, 7 … frames after each
    // (at most kMaxRetryFrames); Save() always tries.
    int FailedWrites() const { return _failedWrites; }
    static constexpr int kMaxRetryFrames = 600;
    // Successful writes of the file so far: a storage that must be told of each (the
    // browser's) compares it after each frame.
    uint64_t WriteCount() const { return _writes; }

    void RunPhase(World& world, Phase phase) override;

private:
    bool WriteFile();
    bool LeaveUnread(const std::string& why);
    bool CanWrite() const { return IsOpen() && !_readOnly; }

    std::map<std::string, int, std::less<>> _values;
    std::filesystem::path _file;
    bool _dirty = false;
    bool _readOnly = false;
    int _failedWrites = 0;
    int _retryInFrames = 0;
    uint64_t _writes = 0;
    bool _warnedWriteFailure = false;  // one warning per run of failed writes
};

}  // namespace eng
