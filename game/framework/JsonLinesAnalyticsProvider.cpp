/*
 * Turns analytics events into JSON text and appends them to a file, one line per event. Initialise
 * has to open the stream before SendEvent can record anything; until then SendEvent returns false.
 * ToJsonLine needs no open file, so other sinks can use it too. Both opening and sending share one
 * flag that limits the "not open" warning to a single line.
 */
#include "game/framework/JsonLinesAnalyticsProvider.h"

#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/NumberText.h"
#include "game/framework/BaseEvent.h"

namespace Korvo::Analytics {

namespace {
nlohmann::json ToJson(const ParameterValue& value) {
    return std::visit(
        [](const auto& v) -> nlohmann::json {
            using V = std::decay_t<decltype(v)>;
            // SetParameter never stores monostate, but GetParameters hands out the map for
            // editing, so an empty value can still arrive here; it becomes JSON null.
            if constexpr (std::is_same_v<V, std::monostate>) {
                return nullptr;
            } else if constexpr (std::is_same_v<V, float>) {
                // Through the shortest decimal form, so 0.1f reads 0.1 and not 0.10000000149.
                std::string text = eng::ShortestText(v);
                double d = 0;
                eng::ParseDecimal(text.data(), text.data() + text.size(), d);
                return d;
            } else {
                return v;
            }
        },
        value);
}
}  // namespace

JsonLinesAnalyticsProvider::JsonLinesAnalyticsProvider(std::filesystem::path file) : _file(std::move(file)) {}

void JsonLinesAnalyticsProvider::Initialise() {
    // A repeated call keeps the stream that is already open.
    if (_out.is_open()) return;
    std::error_code ec;
    // The error_code overload reports failure without throwing; a folder that could not be made
    // then shows up as a failed open below.
    if (_file.has_parent_path()) std::filesystem::create_directories(_file.parent_path(), ec);
    _out.open(_file, std::ios::out | std::ios::app);
    if (!_out.is_open() && !_reported) {
        _reported = true;
        eng::Log::Warning("Analytics: cannot open " + _file.string() + "; events are not recorded");
    }
}

std::string JsonLinesAnalyticsProvider::ToJsonLine(const InstantEvent& instantEvent) {
    // Starting from an object makes an event without parameters print {} and not null.
    nlohmann::json params = nlohmann::json::object();
    for (const auto& [key, value] : instantEvent.GetParameters()) params[key] = ToJson(value);
    nlohmann::json line = {{"event", instantEvent.EventName()}, {"params", std::move(params)}};
    // Replace invalid UTF-8 rather than throw: event text comes from game code.
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool JsonLinesAnalyticsProvider::SendEvent(const InstantEvent& instantEvent) {
    if (!_out.is_open()) {
        if (!_reported) {
            _reported = true;
            eng::Log::Warning("Analytics: " + _file.string() + " is not open; events are not recorded");
        }
        return false;
    }
    _out << ToJsonLine(instantEvent) << '\n';
    // Flushing per event pushes the line out of the stream's buffer and lets the check below see a
    // write error now.
    _out.flush();
    if (!_out) {
        eng::Log::Error("Analytics: writing " + _file.string() + " failed");
        // Without the reset, the error state would make every later write fail as well.
        _out.clear();
        return false;
    }
    return true;
}

}  // namespace Korvo::Analytics
