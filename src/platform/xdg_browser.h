// Opens http and https pages with xdg-open. The URL is handed over as one argument, with no
// shell in between, so nothing in it is ever run as a command; other schemes are refused.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/browser.h"

namespace td::platform {

class XdgBrowser : public Browser {
public:
    explicit XdgBrowser(std::string opener = "xdg-open") : opener_(std::move(opener)) {}
    bool Open(const std::string& url) override;
    // xdg-open that exits with an error soon after starting (no browser installed, none set).
    bool TakeFailure(std::string& url) override;


private:
    struct Failures {
        std::mutex mutex;
        std::vector<std::string> urls;
    };
    std::string opener_;
    // Shared with the threads that wait for the openers, which may outlive this object.
    std::shared_ptr<Failures> failures_ = std::make_shared<Failures>();
};

}  // namespace td::platform
