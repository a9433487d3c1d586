// Form posts through eng::HttpClient in a real browser, for tools/web/test-fetch.sh: posts to
// each address given as the program's arguments (Module.arguments, set by the page), then posts
// what came back, one line per post plus the log's warnings, to the page's own /report.
#include <emscripten/emscripten.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/net/HttpClient.h"

namespace {

std::string report;

// The log's warnings go into the report too: what a player's console would show.
class ReportLog final : public eng::LogSink {
public:
    void Write(eng::LogLevel level, std::string_view message) override {
        if (level != eng::LogLevel::Info) report += "log " + std::string(message) + "\n";
    }
};

class Poster : public eng::Component {
public:
    std::vector<std::string> urls;
    bool finished = false;

    void Begin() { StartTask(Run()); }

private:
    eng::Task Run() {
        auto& http = GetWorld().System<eng::HttpClient>();
        for (const std::string& url : urls) {
            eng::HttpRequestId id = http.PostForm(url, {{"name", "a b&c"}, {"n", "1"}});
            co_await http.Wait(id);
            eng::HttpResult r = http.TakeResult(id);
            report += "post " + url + " ok=" + (r.ok ? "1" : "0") + " status=" + std::to_string(r.status) +
                      " body=" + r.body + " error=" + r.error + "\n";
        }
        eng::HttpRequestId id = http.PostForm("/report", {{"report", report}});
        co_await http.Wait(id);
        finished = true;
    }
};

ReportLog reportLog;
std::unique_ptr<eng::World> world;
Poster* poster = nullptr;

void Frame() {
    world->Step(1.0f / 60);
    if (poster->finished) emscripten_cancel_main_loop();
}

}  // namespace

int main(int argc, char** argv) {
    eng::Log::AddSink(&reportLog);
    world = std::make_unique<eng::World>();
    poster = &world->CreateObject("poster").AddComponent<Poster>();
    poster->urls.assign(argv + 1, argv + argc);
    poster->Begin();
    emscripten_set_main_loop(Frame, 0, false);
    return 0;
}
