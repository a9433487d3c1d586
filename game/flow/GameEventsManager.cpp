// The game-event log: JSON lines in memory and, when given, in events.jsonl.
#include "game/flow/GameEventsManager.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace {
struct EventLog {
    std::filesystem::path file;
    std::vector<std::string> written;
    bool warned = false;
    long lost = 0;  // events not written since the last that was
};
EventLog& Log() {
    static EventLog log;
    return log;
}
}  // namespace

void GameEventsManager::SetOutputFile(std::filesystem::path file) {
    Log().file = std::move(file);
    Log().warned = false;
    Log().lost = 0;
}
const std::vector<std::string>& GameEventsManager::Written() {
    return Log().written;
}
void GameEventsManager::ClearWritten() {
    Log().written.clear();
}

void GameEventsManager::Emit(const std::string& line) {
    EventLog& log = Log();
    // The newest lines are what the run's checks read; a long run keeps only those.
    if (log.written.size() >= kMaxKeptLines)
        log.written.erase(log.written.begin(), log.written.begin() + long(kMaxKeptLines / 4));
    log.written.push_back(line);
    if (log.file.empty()) return;
    std::error_code ec;
    if (log.file.has_parent_path()) std::filesystem::create_directories(log.file.parent_path(), ec);
    std::ofstream out(log.file, std::ios::app);
    if (out) {
        out << line << '\n';
        out.flush();  // a full disk shows here, not at the open
    }
    if (!out) {
        // Said once per run of failures, and how many were lost once writing works again.
        if (!log.warned)
            eng::Log::Warning("Cannot write game events to " + log.file.string() +
                              "; they are lost until it can");
        log.warned = true;
        ++log.lost;
        return;
    }
    if (log.lost > 0) {
        eng::Log::Warning(std::to_string(log.lost) + " game events could not be written to " +
                          log.file.string());
        log.lost = 0;
        log.warned = false;
    }
}

void GameEventsManager::OnGameStarted() {
    Emit(nlohmann::json{{"event", "game_started"}}.dump());
}

void GameEventsManager::OnGameLevelStarted(const std::string& levelId) {
    Emit(nlohmann::json{{"event", "game_started"}, {"levelId", levelId}}.dump());
}

void GameEventsManager::OnGameFinished(float score) {
    Emit(nlohmann::json{{"event", "game_finished"}, {"score", score}}.dump());
}

void GameEventsManager::OnGameLevelFinished(bool completedLevel, float score, const std::string& levelId) {
    Emit(nlohmann::json{
        {"event", "game_finished"}, {"completed", completedLevel}, {"score", score}, {"levelId", levelId}}
             .dump());
}
