// Passes level starts and ends on to the publisher's game-event log: one JSON object per line
// in events.jsonl in the data folder (when the program has given one), and kept in memory for
// tests and the run's summary.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "game/framework/Singleton.h"

class GameEventsManager : public korvo::Singleton<GameEventsManager> {
public:
    virtual void OnGameStarted();
    virtual void OnGameLevelStarted(const std::string& levelId);
    virtual void OnGameFinished(float score);
    virtual void OnGameLevelFinished(bool completedLevel, float score, const std::string& levelId);

    // Where events go; empty: memory only. Shared by every manager of the run.
    static void SetOutputFile(std::filesystem::path file);
    // Lines kept in memory; past it the oldest quarter goes.
    static constexpr size_t kMaxKeptLines = 1000;
    // The newest JSON lines written this run (at most kMaxKeptLines), oldest first.
    static const std::vector<std::string>& Written();
    static void ClearWritten();

private:
    static void Emit(const std::string& jsonLine);
};
