// Opens http and https pages in a new tab of the browser the game runs in (the page's own
// window.open); the same URLs as on the desktop are refused.
#pragma once

#include "platform/browser.h"

namespace td::platform {

class WebBrowser : public Browser {
public:
    // False for a refused URL, or when the browser blocked the new tab.
    bool Open(const std::string& url) override;
};

}  // namespace td::platform
