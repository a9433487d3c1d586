// bubbletrack in the browser: the page's query (seed, level, autoplay, fixed, frames, debug)
// as the desktop program's options, the saved progress loaded from the browser's storage
// before the first frame, then one frame of the run per animation frame. Each level's end
// prints the summary line on the console; window.bubbletrack.summary() returns it at any time.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/Options.h"
#include "app/WebQuery.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/HapticsSystem.h"
#include "engine/backend/openal/OpenALAudioBackend.h"
#include "engine/backend/web/WebAudio.h"
#include "engine/backend/web/WebConsole.h"
#include "engine/backend/web/WebHaptics.h"
#include "engine/backend/web/WebPlatform.h"
#include "engine/backend/web/WebStorage.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Keyboard.h"
#include "engine/settings/SettingsStore.h"
#include "game/flow/DebugOptions.h"
#include "game/flow/UserInterfaceManager.h"

EM_JS(void, bt_tell_page, (const char* what, const char* message), {
    const page = window.bubbletrackPage;
    const name = UTF8ToString(what);
    if (page && page[name]) page[name](UTF8ToString(message));
});

namespace {

constexpr const char* kDataDir = "/data";

struct WebRun {
    bt::WebQuery query;
    std::unique_ptr<eng::WebPlatform> platform;
    std::unique_ptr<bt::GameRun> run;
    uint64_t writesSynced = 0;
    std::string summaryJson;
};

WebRun* g_run = nullptr;

// Tells the page what happened: the first frame (the loading state goes), or that the game
// cannot run here (the page shows `message` instead of the canvas).
void TellPage(const char* what, const std::string& message = {}) {
    bt_tell_page(what, message.c_str());
}

void Frame(void*) {
    WebRun& w = *g_run;
    if (!w.run->Frame()) {
        bt::RunSummary summary;
        w.run->End(summary);
        eng::WebStorage::Sync();
        eng::ConsolePrint(summary.ToJson());
        emscripten_cancel_main_loop();
        return;
    }
    // Every write of the settings goes on to the browser's storage at once.
    if (eng::World* world = w.run->WorldOrNull()) {
        const uint64_t writes = world->System<eng::SettingsStore>().WriteCount();
        if (writes != w.writesSynced) {
            w.writesSynced = writes;
            eng::WebStorage::Sync();
        }
    }
}

void Start(void*) {
    WebRun& w = *g_run;
    eng::WebPlatformConfig config;
    if (w.query.fixed) config.fixedFrameSeconds = 1.0f / 60;
    // Multisampling costs a phone's GPU four times the pixels; at two device pixels to a CSS
    // pixel and more the edges are smooth enough without it.
    config.antialias = emscripten_get_device_pixel_ratio() < 2;
    std::string error;
    w.platform = eng::WebPlatform::Create(config, error);
    if (!w.platform) {
        eng::Log::Error("The game cannot run in this browser: " + error);
        TellPage("failed", error);
        return;
    }
    bt::Options& options = w.query.options;
    options.dataDir = kDataDir;
    options.screenWidth = w.platform->ScreenWidth();
    options.screenHeight = w.platform->ScreenHeight();

    bt::RunHooks hooks;
    eng::WebPlatform* platform = w.platform.get();
    hooks.started = [platform](eng::World& world) {
        world.System<eng::AudioSystem>().InstallBackend(std::make_unique<eng::OpenALAudioBackend>());
        world.System<eng::HapticsSystem>().InstallBackend(std::make_unique<eng::WebHaptics>());
        platform->SetKeyHandler(
            [&world](eng::KeyCode key) { world.System<eng::Keyboard>().PushKeyDown(key); });
    };
    hooks.presented = [](eng::World&, uint64_t frame) {
        if (frame != 1) return;
        eng::Log::Info("First frame shown");
        TellPage("firstFrame");
    };
    hooks.levelEnded = [](eng::World&, const bt::RunSummary& summary) {
        eng::ConsolePrint(summary.ToJson());
    };
    hooks.finished = [platform](eng::World&) { platform->SetKeyHandler({}); };
    hooks.analyticsToLog = true;  // analytics events as console lines, not a file

    w.run = std::make_unique<bt::GameRun>(options, *w.platform, hooks);
    if (!w.run->Begin()) {
        bt::RunSummary summary;
        w.run->End(summary);
        eng::ConsolePrint(summary.ToJson());
        TellPage("failed", "the game could not start (see the console)");
        return;
    }
    w.writesSynced = 0;
    emscripten_set_main_loop_arg(&Frame, nullptr, 0, false);
}

}  // namespace

// window.bubbletrack.summary() reads this: the run's summary line now.
extern "C" EMSCRIPTEN_KEEPALIVE const char* bt_web_summary() {
    if (!g_run || !g_run->run) return "null";
    g_run->summaryJson = g_run->run->Summary().ToJson();
    return g_run->summaryJson.c_str();
}

// The screen the game shows over the field, for scripts that wait for a panel.
extern "C" EMSCRIPTEN_KEEPALIVE const char* bt_web_screen() {
    UserInterfaceManager* ui = UserInterfaceManager::Instance();
    if (!ui) return "loading";
    switch (ui->CurrentScreen()) {
        case UserInterfaceManager::Screen::None:
            return "none";
        case UserInterfaceManager::Screen::TapToPlay:
            return "tapToPlay";
        case UserInterfaceManager::Screen::PreLevel:
            return "preLevel";
        case UserInterfaceManager::Screen::Win:
            return "win";
        case UserInterfaceManager::Screen::Lose:
            return "lose";
    }
    return "none";
}

extern "C" EMSCRIPTEN_KEEPALIVE int bt_web_storage_busy() {
    return eng::WebStorage::Busy() ? 1 : 0;
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* bt_web_audio_state() {
    return eng::WebAudio::State();
}

EM_JS(const char*, bt_page_query, (), { return stringToNewUTF8(location.search); });

// What scripts and tests of the page call.
EM_JS(void, bt_expose_page_api, (), {
    window.bubbletrack = {summary : function(){return JSON.parse(UTF8ToString(_bt_web_summary())); },
        screen : function() {
    return UTF8ToString(_bt_web_screen()); },
        storageBusy : function() {
    return _bt_web_storage_busy() != 0; },
        audioState : function() {
    return UTF8ToString(_bt_web_audio_state()); },
        audioContext : function() {
    return Module.btAudioContext ? Module.btAudioContext() : null; },
}
;
});

int main() {
    static eng::ConsoleLogSink console;
    eng::Log::SetConsoleEnabled(false);
    eng::Log::AddSink(&console);
    ::setenv("BT_CONTENT_DIR", "/content", 1);
    DebugOptions::Instance();  // the options object lives from the start, as on the desktop

    static WebRun run;
    g_run = &run;
    const char* search = bt_page_query();
    run.query = bt::ParseWebQuery(search ? search : "");
    std::free(const_cast<char*>(search));

    eng::WebAudio::ResumeOnGesture();
    bt_expose_page_api();
    eng::WebStorage::Load(kDataDir, &Start, nullptr);
    return 0;
}
