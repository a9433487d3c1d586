// SDL2 window, GL context, events and frame clock of the desktop and offscreen backend.
#include "engine/backend/sdl/SdlPlatform.h"

#include <SDL.h>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/backend/sdl/SdlWindowSetup.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/TouchInput.h"
#include "engine/render/DrawList.h"

namespace eng {

namespace {

bool g_platformLive = false;

KeyCode MapKey(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return KeyCode('A' + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return KeyCode('0' + (k - SDLK_0));
    switch (k) {
        case SDLK_SPACE:
            return ' ';
        case SDLK_RETURN:
            return '\r';
        case SDLK_ESCAPE:
            return 27;
        case SDLK_TAB:
            return '\t';
        case SDLK_BACKSPACE:
            return 8;
        default:
            return 0;
    }
}

#if defined(__SANITIZE_ADDRESS__)
// Mesa's GL driver keeps small allocations for the life of the process, and the GL libraries
// are unloaded before the leak checker runs; it then cannot tell whose the allocations were,
// and can trip over the thread-local storage they leave behind. Sanitized builds keep every
// library loaded once the context exists, and excuse stacks that start inside the driver.
void PinGlDriver() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && info->dlpi_name[0] == '/')
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}
#else
void PinGlDriver() {}
#endif

}  // namespace

// Allocations the system GL, EGL and D-Bus libraries keep for the life of the process: not
// ours to free, and reported as leaks at exit by sanitizer builds.
extern "C" __attribute__((used, visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:_dri.so\n"
           "leak:libgallium\n"
           "leak:libEGL_mesa.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:libGLdispatch.so\n"
           "leak:libdbus-1.so\n";
}

std::unique_ptr<SdlPlatform> SdlPlatform::Create(const SdlPlatformConfig& config, std::string& error) {
    if (g_platformLive) {
        error = "another SDL platform is still open";
        return nullptr;
    }
    if (config.width < 1 || config.height < 1) {
        error = "screen size " + std::to_string(config.width) + "x" + std::to_string(config.height) +
                " is not a size";
        return nullptr;
    }
    std::unique_ptr<SdlPlatform> p(new SdlPlatform(config));
    if (p->_config.offscreen && p->_config.fixedFrameSeconds <= 0) p->_config.fixedFrameSeconds = 1.0f / 60;
    if (!p->Open(error)) return nullptr;
    return p;
}

bool SdlPlatform::Open(std::string& error) {
    sdl::SetWindowStartHints(_config.offscreen);
    // Touches are not doubled as mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string(_config.offscreen ? "no offscreen video: " : "no display: ") + SDL_GetError();
        return false;
    }
    g_platformLive = true;  // from here on the destructor undoes what was done
    if (!_config.offscreen) {
        // Without a display server SDL settles for its offscreen or dummy driver: a window
        // nobody sees, waiting for touches that never come.
        const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        if (driver == "offscreen" || driver == "dummy") {
            error = "no display: SDL found no video device, only its " + driver + " driver";
            return false;
        }
    }

    int winW = _config.width, winH = _config.height;
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (!_config.offscreen) {
        flags |= SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        sdl::FitToUsableDisplay(winW, winH);
    }
    sdl::SetGles2Attributes();
    _window = SDL_CreateWindow(_config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, winW,
                               winH, flags);
    if (_window) _context = SDL_GL_CreateContext(_window);
    if (!_window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    if (!_context) {
        error = std::string("no OpenGL ES 2 context: ") + SDL_GetError();
        return false;
    }
    SDL_GL_MakeCurrent(_window, _context);
    PinGlDriver();
    if (!_config.offscreen && _config.vsync)
        _vsync = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    else
        SDL_GL_SetSwapInterval(0);
    _pacer = FramePacer(_config.targetFrameRate, _vsync);
    UpdateDrawableSize();
    UseView();
    if (!_renderer->Init(_config.fontFile, error)) {
        error = "renderer: " + error;
        return false;
    }
    Log::Info(std::string("Display: ") + (_config.offscreen ? "offscreen " : "window ") +
              std::to_string(_view.width) + "x" + std::to_string(_view.height) + ", " +
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    _lastCounter = SDL_GetPerformanceCounter();
    _presentCounter = _lastCounter;
    return true;
}

SdlPlatform::~SdlPlatform() {
    if (_context) {
        SDL_GL_MakeCurrent(_window, _context);
        _renderer.reset();  // its GL objects go while the context still exists
        SDL_GL_DeleteContext(_context);
    }
    if (_window) SDL_DestroyWindow(_window);
    if (g_platformLive) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    g_platformLive = false;
}

PixelRect FitAspect(int width, int height, int aspectWidth, int aspectHeight) {
    if (width < 1 || height < 1 || aspectWidth < 1 || aspectHeight < 1) return {0, 0, width, height};
    PixelRect r{0, 0, width, height};
    // Compared in integers: an exact fit gets no bar from rounding.
    if (int64_t(width) * aspectHeight > int64_t(height) * aspectWidth) {
        r.width = std::max(1, int(std::lround(double(height) * aspectWidth / aspectHeight)));
        r.x = (width - r.width) / 2;
    } else if (int64_t(width) * aspectHeight < int64_t(height) * aspectWidth) {
        r.height = std::max(1, int(std::lround(double(width) * aspectHeight / aspectWidth)));
        r.y = (height - r.height) / 2;
    }
    return r;
}

Vec2 WindowToScreen(Vec2 window, Vec2 windowSize, Vec2 drawableSize, const PixelRect& view) {
    const float sx = drawableSize.x / std::max(windowSize.x, 1.0f);
    const float sy = drawableSize.y / std::max(windowSize.y, 1.0f);
    // y turned to point up, then into the view.
    const float x = window.x * sx - float(view.x);
    const float y = drawableSize.y - window.y * sy - float(view.y);
    return {std::clamp(x, 0.0f, float(view.width)), std::clamp(y, 0.0f, float(view.height))};
}

bool SdlPlatform::UpdateDrawableSize() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(_window, &w, &h);
    if (w < 1 || h < 1) return false;  // minimised: keep the last size
    _drawableWidth = w;
    _drawableHeight = h;
    const PixelRect view = _config.offscreen || !_config.keepAspect
                               ? PixelRect{0, 0, w, h}
                               : FitAspect(w, h, _config.width, _config.height);
    const bool changed = view.width != _view.width || view.height != _view.height;
    _view = view;
    return changed;
}

void SdlPlatform::UseView() {
    _renderer->SetViewport(_view.x, _view.y, _view.width, _view.height);
}

Vec2 SdlPlatform::MouseToScreen(int x, int y) const {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(_window, &ww, &wh);
    // The centre of the pixel the mouse is on.
    return WindowToScreen({float(x) + 0.5f, float(y) + 0.5f}, {float(ww), float(wh)},
                          {float(_drawableWidth), float(_drawableHeight)}, _view);
}

int SdlPlatform::TouchSlot(int64_t touchId, int64_t fingerId, bool allocate) {
    for (int i = 0; i < 10; ++i)
        if (_touches[i].used && _touches[i].touchId == touchId && _touches[i].fingerId == fingerId) return i;
    if (!allocate) return -1;
    for (int i = 0; i < 10; ++i)
        if (!_touches[i].used) {
            _touches[i] = {true, touchId, fingerId, {}};
            return i;
        }
    return -1;  // an eleventh finger is ignored
}

void SdlPlatform::LiftEverything(PlatformEvents& events) {
    if (_mouseDown) {
        events.FingerUp(TouchInput::kMouseFingerId, _mousePosition);
        _mouseDown = false;
        _mouseMoved = false;
    }
    for (int i = 0; i < 10; ++i)
        if (_touches[i].used) {
            events.FingerUp(i, _touches[i].position);
            _touches[i].used = false;
        }
}

bool SdlPlatform::PollEvents(PlatformEvents& events) {
    if (!_sizeReported) {
        events.Resized(_view.width, _view.height);
        _sizeReported = true;
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (_eventHook && _eventHook(e)) continue;
        HandleEvent(e, events);
    }
    FlushMouseMove(events);
    if (_quit || (_frameLimit && _framesPolled >= _frameLimit)) return false;
    ++_framesPolled;
    return true;
}

void SdlPlatform::HandleEvent(const SDL_Event& e, PlatformEvents& events) {
    switch (e.type) {
        case SDL_QUIT:
            _quit = true;
            break;
        case SDL_WINDOWEVENT:
            HandleWindowEvent(e.window, events);
            break;
        // A phone's app going to the background is a window losing the focus.
        case SDL_APP_WILLENTERBACKGROUND:
            LoseFocus(events);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            GainFocus(events);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            HandleMouseButton(e.button, e.type == SDL_MOUSEBUTTONDOWN, events);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !_mouseDown) break;
            _mousePosition = MouseToScreen(e.motion.x, e.motion.y);
            _mouseMoved = true;
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            HandleFinger(e.tfinger, e.type, events);
            break;
        case SDL_KEYDOWN:
            if (e.key.repeat == 0 && _onKey)
                if (KeyCode k = MapKey(e.key.keysym.sym)) _onKey(k);
            break;
        default:
            break;
    }
}

void SdlPlatform::HandleWindowEvent(const SDL_WindowEvent& e, PlatformEvents& events) {
    switch (e.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            // The view moves with every resize; the game hears only of a new size.
            if (UpdateDrawableSize()) events.Resized(_view.width, _view.height);
            UseView();
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            LoseFocus(events);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            GainFocus(events);
            break;
        default:
            break;
    }
}

// The mouse's last move comes first, so the game sees where the fingers were when they lift.
void SdlPlatform::LoseFocus(PlatformEvents& events) {
    if (!_focused) return;
    FlushMouseMove(events);
    LiftEverything(events);
    _focused = false;
    events.FocusChanged(false);
}

void SdlPlatform::GainFocus(PlatformEvents& events) {
    if (_focused) return;
    _focused = true;
    events.FocusChanged(true);
}

void SdlPlatform::FlushMouseMove(PlatformEvents& events) {
    if (_mouseMoved) events.FingerMove(TouchInput::kMouseFingerId, _mousePosition);
    _mouseMoved = false;
}

// The left button is the mouse finger; touches that SDL also reports as a mouse are skipped.
void SdlPlatform::HandleMouseButton(const SDL_MouseButtonEvent& e, bool down, PlatformEvents& events) {
    if (e.which == SDL_TOUCH_MOUSEID || e.button != SDL_BUTTON_LEFT || _mouseDown == down) return;
    if (down) {
        FlushMouseMove(events);
        _mouseDown = true;
        _mousePosition = MouseToScreen(e.x, e.y);
        events.FingerDown(TouchInput::kMouseFingerId, _mousePosition);
    } else {
        _mousePosition = MouseToScreen(e.x, e.y);
        _mouseMoved = false;
        _mouseDown = false;
        events.FingerUp(TouchInput::kMouseFingerId, _mousePosition);
    }
}

void SdlPlatform::HandleFinger(const SDL_TouchFingerEvent& e, uint32_t type, PlatformEvents& events) {
    int slot = TouchSlot(e.touchId, e.fingerId, type == SDL_FINGERDOWN);
    if (slot < 0) return;
    // Normalised to the window, top down.
    const Vec2 drawable{float(_drawableWidth), float(_drawableHeight)};
    const Vec2 p =
        WindowToScreen({std::clamp(e.x, 0.0f, 1.0f) * drawable.x, std::clamp(e.y, 0.0f, 1.0f) * drawable.y},
                       drawable, drawable, _view);
    _touches[slot].position = p;
    if (type == SDL_FINGERDOWN) {
        events.FingerDown(slot, p);
    } else if (type == SDL_FINGERMOTION) {
        events.FingerMove(slot, p);
    } else {
        events.FingerUp(slot, p);
        _touches[slot].used = false;
    }
}

float SdlPlatform::FrameSeconds() {
    uint64_t now = SDL_GetPerformanceCounter();
    double seconds = double(now - _lastCounter) / double(SDL_GetPerformanceFrequency());
    _lastCounter = now;
    if (_config.fixedFrameSeconds > 0) return _config.fixedFrameSeconds;
    // The first frame, or one after a long stall, counts as a normal one.
    if (seconds <= 0 || seconds > 0.25) return 1.0f / float(std::max(_config.targetFrameRate, 1));
    return float(seconds);
}

void SdlPlatform::Present(World& world) {
    SDL_GL_MakeCurrent(_window, _context);
    if (DrawList* list = world.FindSystem<DrawList>()) {
        if (list->Backend() != _renderer.get()) _renderer->Render(world, *list);
    } else {
        glViewport(0, 0, _drawableWidth, _drawableHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    if (!_screenshotFile.empty() || _keepPixels) {
        _renderer->ReadPixels(_pixels);
        if (!_screenshotFile.empty()) {
            _screenshotWritten = WritePng(_screenshotFile, _pixels);
            if (_screenshotWritten) Log::Info("Screenshot: " + _screenshotFile.string());
            _screenshotFile.clear();
        }
    }
    if (_overlay) _overlay();
    SDL_GL_SwapWindow(_window);
    if (!_config.offscreen && _presentCounter != 0) {
        // Sleep off the rest of a frame that vsync did not hold, so the game does not spin.
        const double spent =
            double(SDL_GetPerformanceCounter() - _presentCounter) / double(SDL_GetPerformanceFrequency());
        const double wait = _pacer.WaitAfter(spent);
        if (wait > 0) SDL_Delay(Uint32(wait * 1000.0));
    }
    _presentCounter = SDL_GetPerformanceCounter();
}

}  // namespace eng
