// The canvas, WebGL context, html5 events and frame clock of the browser backend.
#include "engine/backend/web/WebPlatform.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/TouchInput.h"
#include "engine/render/DrawList.h"

// Runs the game's screen and input on a canvas. Open creates the WebGL context, starts the
// renderer and registers html5 callbacks, which only queue what they saw. PollEvents, called once
// per frame, first brings the size up to date, then turns the queue into calls on PlatformEvents,
// tracking which fingers the game believes are down. Present draws the world into the same
// context. The destructor undoes all this in an order that keeps the context alive until the
// renderer is gone.
EM_JS(double, bt_canvas_corner, (const char* selector, int which), {
    const c = document.querySelector(UTF8ToString(selector));
    if (!c) return 0;
    const r = c.getBoundingClientRect();
    return which == 0 ? r.left : r.top;
});

namespace eng {

namespace {

// Set once a context exists and cleared by the destructor. It both keeps a second platform from
// opening and tells the destructor whether there is anything to undo.
bool g_platformLive = false;

// Reads the key's physical position, not the character it types: the key labelled A on a French
// keyboard arrives as "KeyQ" and gives 'Q'. Zero means a key the game does not use, and OnKeyDown
// drops it.
KeyCode MapKey(const EmscriptenKeyboardEvent& e) {
    const std::string_view code = e.code;
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
        return KeyCode(code[3]);
    // "Digit7" gives '7', the sixth character. Number pad keys have other codes and are not
    // matched.
    if (code.size() == 6 && code.substr(0, 5) == "Digit") return KeyCode(code[5]);
    if (code == "Space") return ' ';
    if (code == "Enter") return '\r';
    if (code == "Escape") return 27;
    if (code == "Tab") return '\t';
    if (code == "Backspace") return 8;
    return 0;
}

// The canvas's top left corner in client coordinates; the page may move it (safe-area insets).
void CanvasOrigin(const char* selector, double& left, double& top) {
    left = bt_canvas_corner(selector, 0);
    top = bt_canvas_corner(selector, 1);
}

}  // namespace

std::unique_ptr<WebPlatform> WebPlatform::Create(const WebPlatformConfig& config, std::string& error) {
    if (g_platformLive) {
        error = "another web platform is still open";
        return nullptr;
    }
    std::unique_ptr<WebPlatform> p(new WebPlatform(config));
    // When Open fails, p is destroyed on return, and the destructor cleans up only if Open got as
    // far as the context.
    if (!p->Open(error)) return nullptr;
    return p;
}

bool WebPlatform::Open(std::string& error) {
    const char* canvas = _config.canvas.c_str();
    double w = 0, h = 0;
    // The size itself is not used here; the call tests that the selector finds an element, so that
    // a missing canvas gets its own message. UpdateSize measures it again below.
    if (emscripten_get_element_css_size(canvas, &w, &h) != EMSCRIPTEN_RESULT_SUCCESS) {
        error = "no canvas " + _config.canvas + " on the page";
        return false;
    }
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    // Without alpha the canvas is opaque, so alpha values left by blending do not let the page
    // show through.
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_FALSE;
    attributes.stencil = EM_TRUE;
    attributes.antialias = _config.antialias ? EM_TRUE : EM_FALSE;
    attributes.premultipliedAlpha = EM_FALSE;
    attributes.majorVersion = 1;
    attributes.minorVersion = 0;
    _context = emscripten_webgl_create_context(canvas, &attributes);
    // Failure comes back as zero or a negative code, not only as zero.
    if (_context <= 0) {
        error = "the browser gives no WebGL 1 context";
        return false;
    }
    emscripten_webgl_make_context_current(_context);
    g_platformLive = true;  // from here on the destructor undoes what was done

    // Must follow the context and come before Init, so the renderer already has its viewport size
    // when it starts.
    UpdateSize();
    if (!_renderer->Init(_config.fontFile, error)) {
        error = "renderer: " + error;
        return false;
    }

    // Touches and the mouse's press belong to the canvas; the mouse's moves and release are
    // followed over the whole window, so that a drag that leaves the canvas still ends.
    emscripten_set_touchstart_callback(canvas, this, EM_TRUE, &WebPlatform::OnTouch);
    emscripten_set_touchmove_callback(canvas, this, EM_TRUE, &WebPlatform::OnTouch);
    emscripten_set_touchend_callback(canvas, this, EM_TRUE, &WebPlatform::OnTouch);
    emscripten_set_touchcancel_callback(canvas, this, EM_TRUE, &WebPlatform::OnTouch);
    emscripten_set_mousedown_callback(canvas, this, EM_TRUE, &WebPlatform::OnMouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &WebPlatform::OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &WebPlatform::OnMouse);
    emscripten_set_visibilitychange_callback(this, EM_TRUE, &WebPlatform::OnVisibility);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &WebPlatform::OnKeyDown);

    // A page opened in a background tab sends no change event for being hidden, so that state is
    // queued by hand and the first PollEvents reports the loss of focus.
    EmscriptenVisibilityChangeEvent visibility;
    if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS && visibility.hidden)
        _queue.push_back({Event::Kind::Hidden});

    Log::Info("Display: canvas " + std::to_string(_width) + "x" + std::to_string(_height) + ", " +
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    // Started last, so the time spent on setup is not counted in the first frame.
    _lastMs = emscripten_get_now();
    return true;
}

WebPlatform::~WebPlatform() {
    // Reached with the flag unset when Open failed before it had a context; nothing was registered
    // then. Create allows one platform at a time, so a set flag belongs to this one.
    if (!g_platformLive) return;
    const char* canvas = _config.canvas.c_str();
    // A null callback removes the handler for that target and event. The targets must match those
    // in Open, or a callback would stay registered with a pointer to a destroyed platform.
    emscripten_set_touchstart_callback(canvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchmove_callback(canvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchend_callback(canvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchcancel_callback(canvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_mousedown_callback(canvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, nullptr);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    // The renderer's GL deletions act on the current context, so it has to be this one.
    emscripten_webgl_make_context_current(_context);
    _renderer.reset();  // its GL objects go while the context still exists
    emscripten_webgl_destroy_context(_context);
    g_platformLive = false;
}

bool WebPlatform::UpdateSize() {
    const char* canvas = _config.canvas.c_str();
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(canvas, &cssW, &cssH);
    // Read on every call, even when the size stays the same, because the canvas can move without
    // being resized and ToScreen subtracts this corner.
    CanvasOrigin(canvas, _canvasLeft, _canvasTop);
    if (cssW < 1 || cssH < 1) return false;  // hidden or collapsed: keep the last size
    const double ratio = emscripten_get_device_pixel_ratio();
    // The buffer is in device pixels: 390.4 CSS pixels at a ratio of 2 make 780.8, rounded to 781.
    // The lower limit of 1 keeps a tiny canvas from getting an empty buffer.
    const int w = std::max(1, int(std::lround(cssW * ratio)));
    const int h = std::max(1, int(std::lround(cssH * ratio)));
    // Stored before the comparison because the CSS size can change while the buffer does not: 400
    // at ratio 2 and 800 at ratio 1 both give 800 pixels, yet ToScreen needs the new divisor.
    _cssWidth = cssW;
    _cssHeight = cssH;
    if (w == _width && h == _height) return false;
    _width = w;
    _height = h;
    // Setting a canvas's size clears its drawing buffer, so this is done only on a real change.
    // The renderer's viewport has to follow at once.
    emscripten_set_canvas_element_size(canvas, w, h);
    _renderer->SetViewport(w, h);
    return true;
}

Vec2 WebPlatform::ToScreen(double clientX, double clientY) const {
    // The centre of the CSS pixel, turned to point up and scaled to the drawing buffer.
    const double x = (clientX - _canvasLeft + 0.5) * _width / _cssWidth;
    // With a 400x800 canvas at ratio 2 and its corner at 0,0, a touch at client 0,0 gives x = 0.5
    // * 800 / 400 = 1 and y = 1600 - 0.5 * 1600 / 800 = 1599, just inside the top left. The clamp
    // holds drags that leave the canvas to its edge.
    const double y = _height - (clientY - _canvasTop + 0.5) * _height / _cssHeight;
    return {std::clamp(float(x), 0.0f, float(_width)), std::clamp(float(y), 0.0f, float(_height))};
}

// Maps the browser's touch identifier, which can be any number, to a finger id 0 … 9 that stays
// the same until the touch ends. Only a touchstart allocates; a move or end of an unknown touch
// gets -1 and is skipped by OnTouch.
int WebPlatform::TouchSlot(long identifier, bool allocate) {
    for (int i = 0; i < 10; ++i)
        if (_touches[i].used && _touches[i].identifier == identifier) return i;
    if (!allocate) return -1;
    for (int i = 0; i < 10; ++i)
        if (!_touches[i].used) {
            _touches[i] = {true, identifier};
            return i;
        }
    return -1;  // an eleventh finger is ignored
}

int WebPlatform::OnTouch(int type, const EmscriptenTouchEvent* e, void* self) {
    auto& p = *static_cast<WebPlatform*>(self);
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        // The event lists the other fingers on the screen too; without this test a resting finger
        // would be queued again with every event of another.
        if (!t.isChanged) continue;
        const bool down = type == EMSCRIPTEN_EVENT_TOUCHSTART;
        const int slot = p.TouchSlot(t.identifier, down);
        if (slot < 0) continue;
        Event ev{Event::Kind::Move, slot, double(t.clientX), double(t.clientY)};
        if (down) {
            ev.kind = Event::Kind::Down;
        } else if (type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL) {
            ev.kind = Event::Kind::Up;
            p._touches[slot].used = false;  // the id may come again before the next frame
        }
        p._queue.push_back(ev);
    }
    // Handled: no scrolling, no zoom, and no mouse events made up from the touch.
    return EM_TRUE;
}

int WebPlatform::OnMouse(int type, const EmscriptenMouseEvent* e, void* self) {
    auto& p = *static_cast<WebPlatform*>(self);
    // Built as a move, which the mousemove case queues as it is; press and release reuse its
    // finger and position.
    const Event ev{Event::Kind::Move, TouchInput::kMouseFingerId, double(e->clientX), double(e->clientY)};
    switch (type) {
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
            // Only the left button counts, and a second press without a release between them is
            // dropped.
            if (e->button != 0 || p._mouseDown) return EM_FALSE;
            p._mouseDown = true;
            p._queue.push_back({Event::Kind::Down, ev.finger, ev.clientX, ev.clientY});
            return EM_TRUE;
        case EMSCRIPTEN_EVENT_MOUSEMOVE:
            // A mouse that only hovers is not reported; moves count only between press and
            // release.
            if (!p._mouseDown) return EM_FALSE;
            p._queue.push_back(ev);
            return EM_FALSE;
        case EMSCRIPTEN_EVENT_MOUSEUP:
            if (e->button != 0 || !p._mouseDown) return EM_FALSE;
            p._mouseDown = false;
            p._queue.push_back({Event::Kind::Up, ev.finger, ev.clientX, ev.clientY});
            // Moves and releases are heard on the whole window, so the browser's own handling is
            // left alone for the rest of the page.
            return EM_FALSE;
        default:
            return EM_FALSE;
    }
}

int WebPlatform::OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
    // Queued rather than acted on, so it keeps its place among the touches: a finger lifted before
    // the page was hidden is still reported as lifted first.
    static_cast<WebPlatform*>(self)->_queue.push_back({e->hidden ? Event::Kind::Hidden : Event::Kind::Shown});
    return EM_FALSE;
}

int WebPlatform::OnKeyDown(int, const EmscriptenKeyboardEvent* e, void* self) {
    if (e->repeat) return EM_FALSE;
    if (KeyCode k = MapKey(*e)) {
        Event ev{Event::Kind::Key};
        ev.key = k;
        static_cast<WebPlatform*>(self)->_queue.push_back(ev);
    }
    return EM_FALSE;  // the browser's own keys keep working
}

WebPlatform::FingerState& WebPlatform::Finger(int id) {
    // Touches use entries 0 … 9 and the mouse entry 10, so the mouse's id need not be a valid
    // index.
    return id == TouchInput::kMouseFingerId ? _fingers[10] : _fingers[std::clamp(id, 0, 9)];
}

// Ends each press the game still knows of at its last reported position, since the real release
// may never arrive or may be ignored while hidden.
void WebPlatform::LiftEverything(PlatformEvents& events) {
    for (int i = 0; i < 11; ++i)
        if (_fingers[i].down) {
            events.FingerUp(i == 10 ? TouchInput::kMouseFingerId : i, _fingers[i].position);
            _fingers[i].down = false;
        }
}

bool WebPlatform::PollEvents(PlatformEvents& events) {
    // Comes before the queue is read, so the game knows the new size before it gets positions in
    // it. Queued points are in client coordinates and are converted below with the current canvas,
    // even if they came before a resize.
    if (UpdateSize() || !_sizeReported) events.Resized(_width, _height);
    _sizeReported = true;
    std::vector<Event> queue;
    // Leaves _queue empty for the callbacks and gives the loop a list that nothing else appends
    // to.
    queue.swap(_queue);
    for (const Event& e : queue) {
        switch (e.kind) {
            case Event::Kind::Down:
            case Event::Kind::Move:
            case Event::Kind::Up: {
                // While hidden nothing reaches the game; a finger lifted then was lifted for
                // the game when the page went.
                FingerState& f = Finger(e.finger);
                // A finger still held when the page returns stays silent until its next press,
                // because LiftEverything marked it as up and its moves fail this test.
                if (!_focused || (e.kind != Event::Kind::Down && !f.down)) break;
                f.position = ToScreen(e.clientX, e.clientY);
                if (e.kind == Event::Kind::Down) {
                    // The position was already replaced above, so this release is reported at the
                    // point of the new press.
                    if (f.down) events.FingerUp(e.finger, f.position);  // a lost release
                    f.down = true;
                    events.FingerDown(e.finger, f.position);
                } else if (e.kind == Event::Kind::Move) {
                    events.FingerMove(e.finger, f.position);
                } else {
                    f.down = false;
                    events.FingerUp(e.finger, f.position);
                }
                break;
            }
            case Event::Kind::Hidden:
                if (_focused) {
                    // The fingers go up before the focus does, so the game sees its drags end
                    // while it is still active.
                    LiftEverything(events);
                    _focused = false;
                    events.FocusChanged(false);
                }
                break;
            case Event::Kind::Shown:
                if (!_focused) {
                    _focused = true;
                    events.FocusChanged(true);
                }
                break;
            case Event::Kind::Key:
                if (_onKey && _focused) _onKey(e.key);
                break;
        }
    }
    // A quit request is answered only after the queue has been delivered, including one made by a
    // handler during this call.
    return !_quit;
}

// Each call restarts the measurement, so it should be made once per frame. At a target of 60, a
// gap of 3 seconds returns 1/60 instead of making the game jump ahead.
float WebPlatform::FrameSeconds() {
    const double now = emscripten_get_now();
    const double seconds = (now - _lastMs) / 1000.0;
    _lastMs = now;
    if (_config.fixedFrameSeconds > 0) return _config.fixedFrameSeconds;
    // The first frame, or one after the page slept, counts as a normal one.
    if (seconds <= 0 || seconds > 0.25) return 1.0f / float(std::max(_config.targetFrameRate, 1));
    return float(seconds);
}

void WebPlatform::Present(World& world) {
    emscripten_webgl_make_context_current(_context);
    if (DrawList* list = world.FindSystem<DrawList>()) {
        if (list->Backend() != _renderer.get()) _renderer->Render(world, *list);
    } else {
        // A world without a draw list still gets an opaque black frame over the whole buffer.
        glViewport(0, 0, _width, _height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // The browser shows the drawing buffer when this animation frame returns.
}

}  // namespace eng
