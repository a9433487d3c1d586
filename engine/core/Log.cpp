/*
 * Sends every line through Write: into the calling thread's hold if it has one, otherwise to
 * standard error, the open file and the sinks, in that order. Console flag, file and sink list are
 * one process-wide state without a lock, while the hold is per thread. LogCapture plugs in as a
 * sink and silences the console for its lifetime.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace eng {

namespace {
struct LogState {
    std::vector<LogSink*> sinks;
    bool console = true;
    std::ofstream file;
};
// Built on first use, so code that logs during static initialization finds it ready.
LogState& State() {
    static LogState s;
    return s;
}
// Points into the LogHold living on this thread; null means lines are written directly.
thread_local std::vector<LogLine>* t_held = nullptr;
}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

namespace Log {

void Write(LogLevel level, std::string_view message) {
    // A held line reaches no console, file or sink, and so no LogCapture, until it is passed to
    // Write again after the hold ends.
    if (t_held) {
        t_held->push_back({level, std::string(message)});
        return;
    }
    LogState& s = State();
    if (s.console)
        std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), int(message.size()), message.data());
    if (s.file.is_open()) {
        s.file << '[' << LogLevelName(level) << "] " << message << '\n';
        // Flushed line by line, so that a crash later does not lose what was already logged.
        s.file.flush();
    }
    // A sink may remove itself while writing; iterate a copy.
    auto sinks = s.sinks;
    for (LogSink* sink : sinks) sink->Write(level, message);
}

void Info(std::string_view message) {
    Write(LogLevel::Info, message);
}
void Warning(std::string_view message) {
    Write(LogLevel::Warning, message);
}
void Error(std::string_view message) {
    Write(LogLevel::Error, message);
}

void AddSink(LogSink* sink) {
    State().sinks.push_back(sink);
}
void RemoveSink(LogSink* sink) {
    std::erase(State().sinks, sink);
}
void SetConsoleEnabled(bool enabled) {
    State().console = enabled;
}

bool OpenFile(const std::string& path) {
    LogState& s = State();
    // A stream that is still open refuses a second open, so the former file is closed first.
    s.file.close();
    s.file.open(path, std::ios::app);
    if (!s.file.is_open()) {
        Warning("Cannot open the log file " + path);
        return false;
    }
    return true;
}
void CloseFile() {
    State().file.close();
}

}  // namespace Log

// Keeps the former setting instead of assuming it was on, so nested captures restore it correctly
// when they end in reverse order.
LogCapture::LogCapture() : _consoleWas(State().console) {
    State().console = false;
    Log::AddSink(this);
}
LogCapture::~LogCapture() {
    Log::RemoveSink(this);
    State().console = _consoleWas;
}
void LogCapture::Write(LogLevel level, std::string_view message) {
    _lines.push_back({level, std::string(message)});
}

LogHold::LogHold() {
    t_held = &_lines;
}
LogHold::~LogHold() {
    t_held = nullptr;
}

// An empty needle is found in every message, so the default counts all lines of the level.
int LogCapture::Count(LogLevel level, std::string_view needle) const {
    return int(std::count_if(_lines.begin(), _lines.end(), [&](const LogLine& l) {
        return l.level == level && l.message.find(needle) != std::string::npos;
    }));
}
bool LogCapture::Contains(std::string_view needle) const {
    return std::any_of(_lines.begin(), _lines.end(),
                       [&](const LogLine& l) { return l.message.find(needle) != std::string::npos; });
}

}  // namespace eng
