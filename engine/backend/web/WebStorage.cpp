// IDBFS mount, load and write-through of the saved progress.
#include "engine/backend/web/WebStorage.h"

#include <emscripten/emscripten.h>

#include <cstdint>

// The JavaScript side keeps the state of the writes: one running, at most one waiting.
EM_JS(void, bt_storage_load, (const char* folder, int done, void* user), {
    const path = UTF8ToString(folder);
    const finish = function() {
        // The C++ function pointer arrives as its index in the wasm table, and user is handed back
        // untouched.
        wasmTable.get(done)(user);
    };
    Module.btStorage = {path : path, running : false, again : false};
    try {
        // The folder has to exist before something can be mounted on it.
        FS.mkdirTree(path);
        FS.mount(IDBFS, {}, path);
    } catch (e) {
        console.warn('Saved progress: cannot use ' + path + ' (' + e + '): progress is not kept');
        // With no state object, later Sync calls do nothing and Busy stays false. Here done runs
        // before Load returns, while in the normal case it runs later.
        Module.btStorage = null;
        finish();
        return;
    }
    FS.syncfs(
        true, function(error) {
            // The true above copies from the browser's storage into memory. A failed read still
            // calls done, so a caller waiting for it is not left hanging.
            if (error)
                console.warn('Saved progress: the browser storage could not be read (' + error +
                             '): starting afresh');
            finish();
        });
});

EM_JS(void, bt_storage_sync, (), {
    const s = Module.btStorage;
    if (!s) return;
    if (s.running) {
        // Three Syncs during one write lead to a single further write, which saves the files as
        // they are when it starts.
        s.again = true;
        return;
    }
    const run = function() {
        s.running = true;
        s.again = false;
        FS.syncfs(
            false, function(error) {
                s.running = false;
                if (error) console.warn('Saved progress: the browser did not store it (' + error + ')');
                // A failed write is reported but repeated only if another Sync came in meanwhile.
                if (s.again) run();
            });
    };
    run();
});

EM_JS(int, bt_storage_busy, (), {
    const s = Module.btStorage;
    return s && (s.running || s.again) ? 1 : 0;
});

namespace eng::WebStorage {

// The folder's text is copied during the call, but user must stay valid until done has run.
void Load(const std::string& folder, void (*done)(void* user), void* user) {
    bt_storage_load(folder.c_str(), int(reinterpret_cast<intptr_t>(done)), user);
}

// Returns before the data is stored; Busy tells when no write is running or waiting.
void Sync() {
    bt_storage_sync();
}

bool Busy() {
    return bt_storage_busy() != 0;
}

}  // namespace eng::WebStorage
