// The device id in the browser: a random id made once per browser profile and kept in the page's
// local storage stands in for the machine id, hashed with the app id as on the desktop.
#pragma once

#include <string>

#include "platform/outside_services.h"

namespace td::platform {

class WebDeviceInfo : public DeviceInfo {
public:
    explicit WebDeviceInfo(std::string appId) : appId_(std::move(appId)) {}
    // 32 lowercase hex digits; empty when the page may keep nothing (private browsing).
    std::string DeviceId() override;

private:
    std::string appId_;
    std::string cached_;
    bool warned_ = false;
};

}  // namespace td::platform
