// The desktop and offscreen backend: an SDL2 window with an OpenGL ES 2 context, its mouse,
// touch, keyboard and window events, the frame clock, and the GLES2 renderer that presents
// the world's draw list. Offscreen, SDL's "offscreen" video driver gives an EGL pbuffer
// context (Mesa), so nothing needs a display; frames then step a fixed time, as headless.
//
// One platform at a time: it owns SDL's video subsystem from Create to destruction.
// Positions it reports are pixels of the game's screen (in a window, the view that keeps the
// screen's shape), origin bottom left, y up; the mouse's left button is finger
// TouchInput::kMouseFingerId and touch fingers get the ids 0 … 9.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/backend/gles/GlesRenderer.h"
#include "engine/backend/sdl/FramePacer.h"
#include "engine/core/Platform.h"
#include "engine/input/Keyboard.h"
#include "engine/render/Texture.h"

struct SDL_Window;
union SDL_Event;
struct SDL_WindowEvent;
struct SDL_MouseButtonEvent;
struct SDL_TouchFingerEvent;

namespace eng {

struct SdlPlatformConfig {
    bool offscreen = false;
    // The screen in pixels. Offscreen it is exact; a desktop window is scaled down to fit the
    // display, and the drawable it gets is the screen size.
    int width = 1080;
    int height = 1920;
    std::string title = "Bubbletrack";
    // Seconds per frame; 0 measures real time (the desktop default). Offscreen uses 1/60 when 0.
    float fixedFrameSeconds = 0;
    bool vsync = true;
    // Frames per second aimed at when vsync is not available (desktop only).
    int targetFrameRate = 60;
    // A window keeps the screen's shape (width : height): the game is drawn in the largest
    // such rectangle in the middle of the window, with black bars beside it or above and below.
    bool keepAspect = true;
    // The renderer's font; empty picks the usual DejaVu Sans Bold.
    std::filesystem::path fontFile;
};

// A rectangle of drawable pixels, (x, y) its bottom left corner.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelRect&) const = default;
};
// The largest rectangle of the shape aspectWidth : aspectHeight centred in width x height.
PixelRect FitAspect(int width, int height, int aspectWidth, int aspectHeight);
// A point of the window (in window units, top down, as SDL gives them) as a point of the
// screen drawn in `view`, in drawable pixels with y up; points over the bars land on the
// screen's nearest edge.
Vec2 WindowToScreen(Vec2 window, Vec2 windowSize, Vec2 drawableSize, const PixelRect& view);

class SdlPlatform final : public Platform {
public:
    // Null (and `error` set) when SDL, the window or the GL context cannot be had, e.g. no
    // display on the desktop, or no EGL offscreen.
    static std::unique_ptr<SdlPlatform> Create(const SdlPlatformConfig& config, std::string& error);
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    // The first call also reports the screen's size through Resized.
    bool PollEvents(PlatformEvents& events) override;
    float FrameSeconds() override;
    // Draws the world's draw list (unless this renderer is installed as the list's backend and
    // drew it already), takes a requested screenshot, runs the overlay hook, swaps.
    void Present(World& world) override;
    int ScreenWidth() const override { return _view.width; }
    int ScreenHeight() const override { return _view.height; }
    // Where the screen sits in the window's drawable (all of it offscreen).
    PixelRect View() const { return _view; }

    bool IsOffscreen() const { return _config.offscreen; }
    // Stop after this many frames (0: never).
    void SetFrameLimit(uint64_t frames) { _frameLimit = frames; }
    uint64_t FramesPolled() const { return _framesPolled; }
    void RequestQuit() { _quit = true; }

    // Key presses (not repeats): letters as 'A' … 'Z', digits, and ASCII for space, return,
    // escape, tab and backspace. For the world's Keyboard, say.
    using KeyHandler = std::function<void(KeyCode key)>;
    void SetKeyHandler(KeyHandler handler) { _onKey = std::move(handler); }
    // Sees every SDL event first (the debug panel); true keeps it from the game.
    using EventHook = std::function<bool(const SDL_Event& event)>;
    void SetEventHook(EventHook hook) { _eventHook = std::move(hook); }
    // Runs after the frame is drawn and before it is shown (the debug panel draws here).
    using OverlayHook = std::function<void()>;
    void SetOverlayHook(OverlayHook hook) { _overlay = std::move(hook); }

    // Writes the next presented frame (without the overlay) to a PNG file.
    void RequestScreenshot(std::filesystem::path file) { _screenshotFile = std::move(file); }
    // Whether the last requested screenshot was written.
    bool ScreenshotWritten() const { return _screenshotWritten; }
    // Keeps each presented frame's pixels (bottom row first) for reading back.
    void SetKeepFramePixels(bool keep) { _keepPixels = keep; }
    const Image& FramePixels() const { return _pixels; }

    GlesRenderer& Renderer() { return *_renderer; }
    SDL_Window* Window() const { return _window; }
    void* GlContext() const { return _context; }

private:
    explicit SdlPlatform(const SdlPlatformConfig& config) : _config(config) {}
    bool Open(std::string& error);
    void HandleEvent(const SDL_Event& e, PlatformEvents& events);
    void HandleWindowEvent(const SDL_WindowEvent& e, PlatformEvents& events);
    void HandleMouseButton(const SDL_MouseButtonEvent& e, bool down, PlatformEvents& events);
    void HandleFinger(const SDL_TouchFingerEvent& e, uint32_t type, PlatformEvents& events);
    // The window or the app loses or regains the focus: the one place both paths go through.
    void LoseFocus(PlatformEvents& events);
    void GainFocus(PlatformEvents& events);
    // Reports the mouse move waiting since the last report, if any.
    void FlushMouseMove(PlatformEvents& events);
    Vec2 MouseToScreen(int x, int y) const;
    void UseView();
    int TouchSlot(int64_t touchId, int64_t fingerId, bool allocate);
    void LiftEverything(PlatformEvents& events);
    bool UpdateDrawableSize();

    SdlPlatformConfig _config;
    SDL_Window* _window = nullptr;
    void* _context = nullptr;
    std::unique_ptr<GlesRenderer> _renderer = std::make_unique<GlesRenderer>();
    int _drawableWidth = 0, _drawableHeight = 0;  // the whole window, in pixels
    PixelRect _view;                              // the game's screen within it
    bool _sizeReported = false;
    bool _focused = true;
    bool _quit = false;
    bool _vsync = false;
    FramePacer _pacer{0, false};
    uint64_t _frameLimit = 0, _framesPolled = 0;
    uint64_t _lastCounter = 0, _presentCounter = 0;

    bool _mouseDown = false;
    Vec2 _mousePosition;
    bool _mouseMoved = false;  // a move waiting to be reported: one per frame is enough
    struct TouchSlotState {
        bool used = false;
        int64_t touchId = 0, fingerId = 0;
        Vec2 position;
    };
    TouchSlotState _touches[10];

    KeyHandler _onKey;
    EventHook _eventHook;
    OverlayHook _overlay;
    std::filesystem::path _screenshotFile;
    bool _screenshotWritten = false;
    bool _keepPixels = false;
    Image _pixels;
};

// Writes RGBA8 pixels (bottom row first, as GL reads them) as a PNG; false with a log line
// naming the file when it cannot.
bool WritePng(const std::filesystem::path& file, const Image& image);

}  // namespace eng
