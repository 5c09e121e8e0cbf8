// What the page's browser test may ask of the profile, in the browser build only (the screen's
// probes are in engine/ui/web_probe.cpp). Reads, never changes, anything.
#include <emscripten.h>

#include <cstring>

#include "platform/services.h"

using namespace td;

// An integer of the profile as the game holds it now.
extern "C" EMSCRIPTEN_KEEPALIVE int td_probe_pref_int(const char* key, int fallback) {
    auto* prefs = platform::Services::Current().preferences.get();
    return prefs ? prefs->GetInt(key, fallback) : fallback;
}

// The sentence shown when this page does not save, empty when it does (the caller frees it).
extern "C" EMSCRIPTEN_KEEPALIVE char* td_probe_saving_problem() {
    auto* prefs = platform::Services::Current().preferences.get();
    return strdup(prefs ? prefs->SavingProblem().c_str() : "");
}
