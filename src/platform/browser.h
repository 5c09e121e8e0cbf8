// Opens a web page in the system browser.
#pragma once

#include <string>

namespace td::platform {

class Browser {
public:
    virtual ~Browser() = default;
    // False when the URL was refused or could not be handed to a browser.
    virtual bool Open(const std::string& url) = 0;
};

}  // namespace td::platform
