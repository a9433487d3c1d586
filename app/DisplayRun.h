// The run with a display: the SDL2 window (or SDL's offscreen driver), OpenAL sound, the
// keyboard's debug keys, the --debug panel and --screenshot. Where there is no display it
// says so and plays one level offscreen with the bot instead, keeping its last frame as a
// screenshot; where there is no offscreen GL either, it runs headless.
#pragma once

#include "app/Game.h"
#include "app/Options.h"

namespace bt {

// Returns the exit code, as RunGame. `extra` hooks run after the front end's own (tests).
int RunWithDisplay(Options options, RunSummary& summary, const RunHooks& extra = {});

}  // namespace bt
