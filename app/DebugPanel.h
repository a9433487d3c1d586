// The debug options panel of --debug: a Dear ImGui window over the running game with the
// debug options' entries (float entries as sliders, actions as buttons), the game manager's
// debug keys and the time scale. Entries changed during the run are marked and logged. ImGui's own SDL2
// platform code takes the window's events; the drawing goes through ImGuiGles2.
//
// Hooked into the SDL platform: it sees every event first (and keeps the ones meant for it
// from the game) and draws after the frame, so screenshots never show it.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "app/ImGuiGles2.h"

union SDL_Event;

namespace eng {
class SdlPlatform;
}

namespace bt {

class DebugPanel {
public:
    // Installs itself on `platform`'s event and overlay hooks. Null, with `error` set, when
    // ImGui cannot start on it. The platform must outlive the panel.
    static std::unique_ptr<DebugPanel> Install(eng::SdlPlatform& platform, std::string& error);
    ~DebugPanel();
    DebugPanel(const DebugPanel&) = delete;
    DebugPanel& operator=(const DebugPanel&) = delete;

    // True when the event is the panel's and must not reach the game. A press the game took
    // stays the game's until it is released, so the game never loses a finger's up.
    bool HandleEvent(const SDL_Event& event);
    // One ImGui frame, drawn into the current framebuffer.
    void Draw();

private:
    explicit DebugPanel(eng::SdlPlatform& platform) : _platform(platform) {}

    eng::SdlPlatform& _platform;
    std::unique_ptr<ImGuiGles2> _renderer = std::make_unique<ImGuiGles2>();
    bool _gameHasMouse = false;
    bool _sdlBackendUp = false;
    // Entries changed during this run (from the options' change notification): they are
    // marked, since a change outlives the level and lasts until the program ends.
    std::set<std::string> _changed;
    uint32_t _changeListener = 0;
};

}  // namespace bt
