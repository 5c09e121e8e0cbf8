// Records the pages the game asked to open; refuses what the real browser refuses.
#pragma once

#include <string>
#include <vector>

#include "platform/xdg_browser.h"

namespace td::testing {

class FakeBrowser : public platform::Browser {
public:
    std::vector<std::string> opened;
    std::vector<std::string> refused;
    bool Open(const std::string& url) override {
        if (!platform::XdgBrowser::IsWebUrl(url)) {
            refused.push_back(url);
            return false;
        }
        opened.push_back(url);
        return true;
    }
};

}  // namespace td::testing
