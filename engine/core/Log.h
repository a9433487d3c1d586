// The engine's log: information, warning and error lines.
// Lines go to every installed sink; by default one that writes to standard error.
// Tests install a LogCapture to read and assert what was written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info, Warning, Error };

const char* LogLevelName(LogLevel level);

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(LogLevel level, std::string_view message) = 0;
};

namespace Log {
void Info(std::string_view message);
void Warning(std::string_view message);
void Error(std::string_view message);
void Write(LogLevel level, std::string_view message);

// Sinks are not owned; remove a sink before it dies.
void AddSink(LogSink* sink);
void RemoveSink(LogSink* sink);
// The standard-error sink is on unless turned off (benchmarks, quiet tests).
void SetConsoleEnabled(bool enabled);
// Also appends every line to `path`; false (and a warning) when it cannot be opened.
bool OpenFile(const std::string& path);
void CloseFile();
}  // namespace Log

struct LogLine {
    LogLevel level;
    std::string message;
};

// Records every line written while it lives, and keeps them off the console.
class LogCapture final : public LogSink {
public:
    LogCapture();
    ~LogCapture() override;
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void Write(LogLevel level, std::string_view message) override;

    const std::vector<LogLine>& Lines() const { return _lines; }
    // Lines of `level` whose message contains `needle`.
    int Count(LogLevel level, std::string_view needle = {}) const;
    bool Contains(std::string_view needle) const;
    void Clear() { _lines.clear(); }

private:
    std::vector<LogLine> _lines;
    bool _consoleWas;
};

// Holds the lines written on its own thread while it lives, instead of writing them, for work
// done on a worker thread: sinks are not thread-safe, so the thread that waits for the work
// writes the held lines (Log::Write each) when it takes the result. Holds do not nest.
class LogHold {
public:
    LogHold();
    ~LogHold();
    LogHold(const LogHold&) = delete;
    LogHold& operator=(const LogHold&) = delete;

    std::vector<LogLine> Take() { return std::move(_lines); }

private:
    std::vector<LogLine> _lines;
};

}  // namespace eng
