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
    // Pages a browser took and then reported it could not show, handed out by TakeFailure.
    std::vector<std::string> lateFailures;
    // Set: no browser can be started, as on a machine without one.
    bool noBrowser = false;
    bool Open(const std::string& url) override {
        if (noBrowser || !platform::XdgBrowser::IsWebUrl(url)) {
            refused.push_back(url);
            return false;
        }
        opened.push_back(url);
        return true;
    }
    bool TakeFailure(std::string& url) override {
        if (lateFailures.empty()) return false;
        url = lateFailures.front();
        lateFailures.erase(lateFailures.begin());
        return true;
    }
};

}  // namespace td::testing
