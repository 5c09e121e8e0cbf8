// The outside services the game reports to: analytics, attribution, and the social platform.
// Ours are local (events appended to a file in the profile folder); the interfaces are what a
// store build would plug real SDKs into.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace td::platform {

class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;
};

class AttributionService {
public:
    virtual ~AttributionService() = default;
};

class SocialService {
public:
    virtual ~SocialService() = default;
};

class DeviceInfo {
public:
    virtual ~DeviceInfo() = default;
    // A stable id for this device, never the raw machine id.
    virtual std::string DeviceId() = 0;
};

}  // namespace td::platform
