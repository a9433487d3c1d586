// Sound in the browser: the OpenAL backend (Emscripten's, on Web Audio) plays the clips; a
// browser starts its audio context suspended until the page has had a gesture, so the first
// touchend, mouseup or keydown (and any later one while it is suspended again) resumes it.
#pragma once

namespace eng::WebAudio {

// Listens for the gestures that may resume the audio context. Once is enough.
void ResumeOnGesture();
// The context's state: "running", "suspended", "closed", or "none" before sound is set up.
const char* State();

}  // namespace eng::WebAudio
