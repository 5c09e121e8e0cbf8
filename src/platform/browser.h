// Opens a web page in the system browser.
#pragma once

#include <string>

namespace td::platform {

class Browser {
public:
    virtual ~Browser() = default;
    // False when the URL was refused or could not be handed to a browser.
    virtual bool Open(const std::string& url) = 0;
    // A page that was handed to a browser which then reported it could not show it (the
    // opener exits later, on its own). Each failure is handed out once; false when none waits.
    virtual bool TakeFailure(std::string& /*url*/) { return false; }

    // http:// or https:// with a host, and no spaces or control characters: the only pages any
    // browser door opens.
    static bool IsWebUrl(const std::string& url);
};

}  // namespace td::platform
