#include "platform/web_browser.h"

#include <emscripten.h>

#include "platform/services.h"

namespace td::platform {

namespace {
// The new tab gets no handle back to the game's page.
EM_JS(int, td_open_tab, (const char* url), {
    var tab = window.open(UTF8ToString(url), "_blank");
    if (!tab) return 0;
    try { tab.opener = null; } catch (e) {}
    return 1;
});
}  // namespace

bool WebBrowser::Open(const std::string& url) {
    if (!IsWebUrl(url)) {
        Log(1, "not opening '" + url + "': only http and https pages are opened");
        return false;
    }
    if (td_open_tab(url.c_str())) return true;
    Log(1, "the browser did not open " + url + " (a pop-up blocker?)");
    return false;
}

}  // namespace td::platform
