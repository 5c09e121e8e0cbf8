#include "platform/web_preference_store.h"

#include <emscripten.h>

namespace td::platform {

namespace {
// Set by the page before the game starts: whether this tab got the save's lock.
EM_JS(int, td_save_lock_held, (), { return Module["saveLockHeld"] === false ? 0 : 1; });
}  // namespace

WebPreferenceStore::WebPreferenceStore(std::filesystem::path folder) : FilePreferenceStore(std::move(folder)) {
    if (!td_save_lock_held()) MarkInUse();
}

bool WebPreferenceStore::Save() {
    if (!FilePreferenceStore::Save()) return false;
    // One copy to IndexedDB at a time; a save made meanwhile is copied by one more round.
    MAIN_THREAD_ASYNC_EM_ASM({
        var sync = Module["saveSync"] || (Module["saveSync"] = {running: false, again: false});
        if (sync.running) {
            sync.again = true;
            return;
        }
        var run = function() {
            sync.running = true;
            sync.again = false;
            FS.syncfs(false, function(err) {
                if (err) console.warn("the save could not be stored in the browser: " + err);
                if (sync.again) run();
                else sync.running = false;
                if (Module["onSaveStored"]) Module["onSaveStored"](!err);
            });
        };
        run();
    });
    return true;
}

}  // namespace td::platform
