// The --debug panel: ImGui context, event routing between panel and game, the window's contents.
#include "app/DebugPanel.h"

#include <SDL.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "engine/backend/sdl/SdlPlatform.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/flow/DebugOptions.h"

namespace bt {

namespace {

// The game manager's debug keys, as the panel lists them.
constexpr const char* kKeys[][2] = {
    {"N", "complete the level, go to the next"},
    {"P", "go to the previous level"},
    {"R", "replay the level"},
    {"W", "win the level"},
    {"L", "lose the level"},
    {"F", "faster: time scale + 0.5"},
    {"S", "slower: time scale - 0.5"},
};

constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

}  // namespace

// Works up in stages: the ImGui context, the SDL backend, the renderer, and only then the change
// listener and the platform's hooks, so no event or frame reaches a panel that is half built. A
// failure on the way returns null, and the destructor of the local pointer undoes the stages
// already reached.
std::unique_ptr<DebugPanel> DebugPanel::Install(eng::SdlPlatform& platform, std::string& error) {
    std::unique_ptr<DebugPanel> panel(new DebugPanel(platform));
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing written beside the game
    ImGui::StyleColorsDark();

    // Sized for the window: the game's screens are phone sized, often shown scaled down.
    int windowW = 0, windowH = 0;
    SDL_GetWindowSize(platform.Window(), &windowW, &windowH);
    // A window 1800 high gives a scale of 2; one 720 high would give 0.8 and is held at 1, so the
    // text never shrinks below its base size.
    const float scale = std::clamp(float(windowH) / 900.0f, 1.0f, 3.0f);
    ImGui::GetStyle().ScaleAllSizes(scale);
    std::error_code ec;
    // The font is loaded only where it exists, and at its final size, which keeps it sharp;
    // otherwise ImGui's built-in font is stretched. With the error code passed, a failed lookup
    // counts as no font instead of throwing.
    if (std::filesystem::exists(kFontFile, ec))
        io.Fonts->AddFontFromFileTTF(kFontFile, 15.0f * scale);
    else
        io.FontGlobalScale = scale;

    SDL_GL_MakeCurrent(platform.Window(), platform.GlContext());
    if (!ImGui_ImplSDL2_InitForOpenGL(platform.Window(), platform.GlContext())) {
        error = "ImGui cannot take the window's events";
        // With the context gone, the destructor stops at its context check and touches neither the
        // renderer nor the backend.
        ImGui::DestroyContext();
        return nullptr;
    }
    // Set before the renderer starts, so that a renderer failure still shuts the SDL backend down.
    panel->_sdlBackendUp = true;
    if (!panel->_renderer->Init(error)) return nullptr;  // the destructor undoes the rest

    // The listener and hooks keep this plain pointer. It stays good when the unique_ptr moves to
    // the caller, and the destructor takes all three off again.
    DebugPanel* p = panel.get();
    DebugOptions& options = DebugOptions::Instance();
    p->_changeListener = options.PropertyChanged.AddListener([p, &options](const std::string& name) {
        p->_changed.insert(name);
        for (const DebugOptions::Entry& e : options.Entries())
            if (e.name == name && e.get) {
                char value[32];
                std::snprintf(value, sizeof value, "%.3f", double(e.get()));
                eng::Log::Info("Debug option " + name + " set to " + value + " until the program ends");
            }
    });
    platform.SetEventHook([p](const SDL_Event& e) { return p->HandleEvent(e); });
    platform.SetOverlayHook([p] { p->Draw(); });
    return panel;
}

DebugPanel::~DebugPanel() {
    DebugOptions::Instance().PropertyChanged.RemoveListener(_changeListener);
    _platform.SetEventHook({});
    _platform.SetOverlayHook({});
    // There is no context left when the SDL backend failed to start.
    if (!ImGui::GetCurrentContext()) return;
    SDL_GL_MakeCurrent(_platform.Window(), _platform.GlContext());
    _renderer.reset();  // its GL objects go while the context is current
    if (_sdlBackendUp) ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

// ImGui is given every event, even those that go on to the game, so its view of the mouse and keys
// stays current. Its Want flags, worked out in the panel's frame, then decide who else gets the
// event.
bool DebugPanel::HandleEvent(const SDL_Event& e) {
    ImGui_ImplSDL2_ProcessEvent(&e);
    const ImGuiIO& io = ImGui::GetIO();
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            // While the game holds the left button, further presses are the game's too, even over
            // the panel.
            if (_gameHasMouse) return false;
            if (io.WantCaptureMouse) return true;
            // Only the left button starts a hold. A right press beside the panel reaches the game,
            // but its release is judged by where ImGui wants the mouse then.
            if (e.button.button == SDL_BUTTON_LEFT) _gameHasMouse = true;
            return false;
        case SDL_MOUSEBUTTONUP:
            if (_gameHasMouse) {
                if (e.button.button == SDL_BUTTON_LEFT) _gameHasMouse = false;
                return false;
            }
            return io.WantCaptureMouse;
        case SDL_MOUSEMOTION:
            // A drag begun in the game goes on reaching it while it crosses the panel.
            return !_gameHasMouse && io.WantCaptureMouse;
        case SDL_MOUSEWHEEL:
            return io.WantCaptureMouse;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
            // Typing a value into a slider is the panel's; the debug keys are the game's otherwise.
            return io.WantTextInput;
        default:
            return false;
    }
}

void DebugPanel::Draw() {
    SDL_GL_MakeCurrent(_platform.Window(), _platform.GlContext());
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();

    ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.85f);
    // Begin returns false when the window is collapsed; End is due in either case.
    if (ImGui::Begin("Debug options", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        for (const DebugOptions::Entry& entry : DebugOptions::Instance().Entries()) {
            if (entry.kind == DebugOptions::Entry::Kind::Float) {
                // Read anew each frame, so a value changed elsewhere shows in the next one. An
                // entry without a getter shows 0.
                float v = entry.get ? entry.get() : 0.0f;
                const std::string label = _changed.count(entry.name) ? entry.name + " *" : entry.name;
                // The entries carry no range: a wide logarithmic one, Ctrl+click types a value.
                // The id stays the name, so the mark does not reset the slider's state.
                if (ImGui::SliderFloat((label + "###" + entry.name).c_str(), &v, 0.0f, 5.0f, "%.3f",
                                       ImGuiSliderFlags_Logarithmic) &&
                    entry.set)
                    entry.set(v);
            } else if (ImGui::Button(entry.name.c_str()) && entry.invoke) {
                entry.invoke();
            }
        }
        if (!_changed.empty()) ImGui::TextDisabled("* changed: kept until the program ends");
        ImGui::Separator();
        if (eng::World::HasCurrent()) ImGui::Text("Time scale %.2f", double(eng::Time::Scale()));
        ImGui::Text("%.0f frames a second", double(ImGui::GetIO().Framerate));
        if (ImGui::CollapsingHeader("Keys during play", ImGuiTreeNodeFlags_DefaultOpen))
            for (const auto& key : kKeys) ImGui::BulletText("%s  %s", key[0], key[1]);
    }
    ImGui::End();

    // Closes the ImGui frame and builds the draw data that the renderer then takes.
    ImGui::Render();
    _renderer->Render(ImGui::GetDrawData());
}

}  // namespace bt
