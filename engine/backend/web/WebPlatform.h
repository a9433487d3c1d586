// The browser backend: a canvas with a WebGL 1 context drawn by the GLES2 renderer, its
// touches (a finger id per touch) and the mouse, the page's visibility as focus, the keyboard
// for the debug keys, and the frame clock. Built with Emscripten on <emscripten/html5.h>.
//
// The canvas's drawing buffer follows its CSS size times the device pixel ratio, checked on
// every frame, so rotating a phone, resizing the window or a split screen give the game a new
// screen size through Resized. Positions it reports are pixels of that buffer, origin bottom
// left, y up; the mouse's left button is finger TouchInput::kMouseFingerId, touches get the
// ids 0 … 9. The page runs until it is closed, so PollEvents only ends on RequestQuit.
//
// One platform at a time: the html5 callbacks it registers point at it until it is destroyed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/gles/GlesRenderer.h"
#include "engine/core/Platform.h"
#include "engine/input/Keyboard.h"

struct EmscriptenTouchEvent;
struct EmscriptenMouseEvent;
struct EmscriptenVisibilityChangeEvent;
struct EmscriptenKeyboardEvent;

namespace eng {

struct WebPlatformConfig {
    // CSS selector of the canvas.
    std::string canvas = "#canvas";
    // Seconds per frame; 0 measures real time between animation frames.
    float fixedFrameSeconds = 0;
    int targetFrameRate = 60;
    bool antialias = true;
    // The renderer's font, a file of the module's file system.
    std::filesystem::path fontFile;
};

class WebPlatform final : public Platform {
public:
    // Null (and `error` set) when the canvas or a WebGL 1 context cannot be had.
    static std::unique_ptr<WebPlatform> Create(const WebPlatformConfig& config, std::string& error);
    ~WebPlatform() override;
    WebPlatform(const WebPlatform&) = delete;
    WebPlatform& operator=(const WebPlatform&) = delete;

    // Also reports a change of the canvas's size (the first call reports it in any case).
    bool PollEvents(PlatformEvents& events) override;
    float FrameSeconds() override;
    void Present(World& world) override;
    int ScreenWidth() const override { return _width; }
    int ScreenHeight() const override { return _height; }

    void RequestQuit() { _quit = true; }
    // Key presses (not repeats): letters as 'A' … 'Z', digits, and ASCII for space, return,
    // escape, tab and backspace.
    using KeyHandler = std::function<void(KeyCode key)>;
    void SetKeyHandler(KeyHandler handler) { _onKey = std::move(handler); }

    GlesRenderer& Renderer() { return *_renderer; }

private:
    // What the html5 callbacks queue for the next PollEvents, in the order they came.
    struct Event {
        enum class Kind { Down, Move, Up, Hidden, Shown, Key } kind;
        int finger = 0;
        double clientX = 0, clientY = 0;
        KeyCode key = 0;
    };
    static int OnTouch(int type, const EmscriptenTouchEvent* e, void* self);
    static int OnMouse(int type, const EmscriptenMouseEvent* e, void* self);
    static int OnVisibility(int type, const EmscriptenVisibilityChangeEvent* e, void* self);
    static int OnKeyDown(int type, const EmscriptenKeyboardEvent* e, void* self);
    int TouchSlot(long identifier, bool allocate);

    explicit WebPlatform(const WebPlatformConfig& config) : _config(config) {}
    bool Open(std::string& error);
    // Matches the drawing buffer to the canvas's CSS size × device pixel ratio; true on a change.
    bool UpdateSize();
    // A point in CSS pixels of the page's client area as a point of the screen.
    Vec2 ToScreen(double clientX, double clientY) const;
    void LiftEverything(PlatformEvents& events);

    WebPlatformConfig _config;
    intptr_t _context = 0;
    std::unique_ptr<GlesRenderer> _renderer = std::make_unique<GlesRenderer>();
    int _width = 0, _height = 0;  // the drawing buffer, in pixels
    double _cssWidth = 1, _cssHeight = 1;
    double _canvasLeft = 0, _canvasTop = 0;
    bool _sizeReported = false;
    bool _focused = true;
    bool _quit = false;
    double _lastMs = 0;

    // What the callbacks saw: the mouse's button and which touch holds which finger id.
    bool _mouseDown = false;
    struct TouchSlotState {
        bool used = false;
        long identifier = 0;
    };
    TouchSlotState _touches[10];
    // What the game was told: fingers 0 … 9 and the mouse (last), down and where.
    struct FingerState {
        bool down = false;
        Vec2 position;
    };
    FingerState _fingers[11];
    FingerState& Finger(int id);
    std::vector<Event> _queue;
    KeyHandler _onKey;
};

}  // namespace eng
