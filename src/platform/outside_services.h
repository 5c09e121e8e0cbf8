// The outside services the game reports to: analytics, attribution, and the social platform.
// Ours are local (events appended to a file in the profile folder); the interfaces are what a
// store build would plug real SDKs into. Every call is fire-and-forget: nothing is read back.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace td::platform {

// What the analytics dependency check can answer.
enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdating,
    UnavailableUpdaterequired,
    UnavailableOther,
};
std::string_view DependencyStatusName(DependencyStatus status);

class AnalyticsService {
public:
    // The predefined user property that holds how the user signed up.
    static constexpr const char* kUserPropertySignUpMethod = "sign_up_method";

    virtual ~AnalyticsService() = default;
    // Starts checking (and fixing) what the service needs. `done` runs later, on the thread that
    // calls DispatchCompletions, never from inside this call.
    virtual void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) = 0;
    // Runs the completions that have arrived since the last call. Called once a frame.
    virtual void DispatchCompletions() = 0;
    virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;
    virtual void SetUserProperty(const std::string& name, const std::string& value) = 0;
    virtual void SetUserId(const std::string& userId) = 0;
    // After this long without activity the next event counts as a new visit.
    virtual void SetSessionTimeoutDuration(std::chrono::seconds timeout) = 0;
    virtual void LogEvent(const std::string& name) = 0;
};

class AttributionService {
public:
    virtual ~AttributionService() = default;
    virtual void SetDevKey(const std::string& devKey) = 0;
    virtual void SetAppId(const std::string& appId) = 0;
    // `callbackObjectName` names the scene object whose component receives the results.
    virtual void InitSDK(const std::string& devKey, const std::string& callbackObjectName) = 0;
    virtual void TrackEvent(const std::string& name, const std::map<std::string, std::string>& parameters) = 0;
};

class SocialService {
public:
    virtual ~SocialService() = default;
    virtual bool IsInitialized() const = 0;
    // `onInitialized` runs once the SDK is ready.
    virtual void Init(std::function<void()> onInitialized) = 0;
    // Records that the app was opened or brought back.
    virtual void ActivateApp() = 0;
};

class DeviceInfo {
public:
    virtual ~DeviceInfo() = default;
    // A stable id for this device, never the raw machine id. Empty when none can be made.
    virtual std::string DeviceId() = 0;
};

}  // namespace td::platform
