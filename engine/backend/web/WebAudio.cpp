// Resuming OpenAL's Web Audio context on a gesture.
#include "engine/backend/web/WebAudio.h"

#include <emscripten/emscripten.h>

// Resumes the suspended OpenAL context from gesture listeners on the window, and hands its state
// to C++. State() finds the context through a function that ResumeOnGesture installs, so it
// answers "none" until that has been called.
EM_JS(void, bt_audio_listen, (), {
    const resume = function() {
        const ctx = (typeof AL != 'undefined' && AL.currentCtx) ? AL.currentCtx.audioCtx : null;
        if (ctx && ctx.state == 'suspended') ctx.resume();
    };
    for (const type of['touchend', 'mouseup', 'keydown'])
        window.addEventListener(type, resume, {capture : true, passive : true});
    Module.btAudioContext = function() {
        return (typeof AL != 'undefined' && AL.currentCtx) ? AL.currentCtx.audioCtx : null;
    };
});

// Each state's text is copied to the heap once and kept in Module.btAudioStates, so the pointer
// stays valid, must not be freed, and polling allocates nothing more.
EM_JS(const char*, bt_audio_state, (), {
    const ctx = Module.btAudioContext ? Module.btAudioContext() : null;
    const state = ctx ? ctx.state : 'none';
    if (!Module.btAudioStates) Module.btAudioStates = {};
    if (!Module.btAudioStates[state]) Module.btAudioStates[state] = stringToNewUTF8(state);
    return Module.btAudioStates[state];
});

namespace eng::WebAudio {

void ResumeOnGesture() {
    // The listeners stay for the life of the page, so a second set would never go away.
    static bool listening = false;
    if (listening) return;
    listening = true;
    bt_audio_listen();
}

const char* State() {
    return bt_audio_state();
}

}  // namespace eng::WebAudio
