// Opens http and https pages with xdg-open. The URL is handed over as one argument, with no
// shell in between, so nothing in it is ever run as a command; other schemes are refused.
#pragma once

#include <string>

#include "platform/browser.h"

namespace td::platform {

class XdgBrowser : public Browser {
public:
    explicit XdgBrowser(std::string opener = "xdg-open") : opener_(std::move(opener)) {}
    bool Open(const std::string& url) override;

    // http:// or https:// with a host, and no spaces or control characters.
    static bool IsWebUrl(const std::string& url);

private:
    std::string opener_;
};

}  // namespace td::platform
