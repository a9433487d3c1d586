// How the game opens its SDL window and GLES2 context, header-only so that gl_floor, the bare
// program start-up and memory are read against, opens them the very same way.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace eng::sdl {

inline void SetWindowStartHints(bool offscreen) {
    if (offscreen)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    else
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    // A GLES context through EGL where the system offers both.
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    // On X11, straight to EGL: SDL would otherwise load the GLX driver and make a context there
    // first, only to find it wants EGL for ES and load the driver again.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    // Nothing in the game takes typed text, so X11's input method need not parse the locale's
    // compose table (thousands of lines, read at every start) unless the player names one.
    // For the same reason nothing needs D-Bus (screen saver left alone, no input method), and
    // without a session bus to name, D-Bus would try to start one: a program run per start.
    if (!offscreen) {
        ::setenv("XCOMPOSEFILE", "/dev/null", 0);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
    }
}

// Shrinks a window to fit the display, leaving room for the title bar and panels; never grows it.
inline void FitToUsableDisplay(int& width, int& height) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
    const double fit = std::min({1.0, 0.92 * usable.h / height, 0.96 * usable.w / width});
    width = std::max(1, int(std::lround(width * fit)));
    height = std::max(1, int(std::lround(height * fit)));
}

inline void SetGles2Attributes() {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // No multisampling: the renderer softens the edges of balls, strips and text itself, and
    // samples would multiply the cost of every pixel.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
}

}  // namespace eng::sdl
