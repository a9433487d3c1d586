// Korvo::Analytics::JsonLinesAnalyticsProvider: an analytics sink that appends each event as
// one JSON object a line to a file: {"event":"high_score","params":{"old_score":5,...}}.
// A file that cannot be opened or written is reported in the log; the game goes on.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "game/framework/AnalyticsProviderInterface.h"

namespace Korvo::Analytics {

class JsonLinesAnalyticsProvider final : public AnalyticsProviderInterface {
public:
    explicit JsonLinesAnalyticsProvider(std::filesystem::path file);

    // Opens the file for appending, creating its folder if needed.
    void Initialise() override;
    bool SendEvent(const InstantEvent& instantEvent) override;

    bool IsOpen() const { return _out.is_open(); }
    const std::filesystem::path& File() const { return _file; }

    // The line written for an event (without the newline).
    static std::string ToJsonLine(const InstantEvent& instantEvent);

private:
    std::filesystem::path _file;
    std::ofstream _out;
    bool _reported = false;  // the open failure is logged once, not per event
};

}  // namespace Korvo::Analytics
