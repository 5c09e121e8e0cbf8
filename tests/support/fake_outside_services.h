// Recording fakes of the analytics, attribution and social services and the device id. Each
// call is written to one shared `calls` list as "service.call(args)", so tests can check order
// across services. The analytics dependency check waits until the test completes it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/outside_services.h"
#include "platform/services.h"

namespace td::testing {

// The fakes hold this through a shared_ptr, so a test that keeps its own pointer can still read
// the calls after the services are gone.
struct CallLog {
    std::vector<std::string> calls;
    void Add(std::string c) { calls.push_back(std::move(c)); }
    void Clear() { calls.clear(); }
};

class FakeAnalytics : public platform::AnalyticsService {
public:
    explicit FakeAnalytics(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}
    void CheckAndFixDependenciesAsync(std::function<void(platform::DependencyStatus)> done) override {
        log_->Add("analytics.CheckAndFixDependenciesAsync()");
        // Nothing is answered here. The callback waits in pending until CompleteChecks moves it to
        // arrived, and DispatchCompletions then runs it, so a test can look at the state between
        // each of these steps.
        pending.push_back(std::move(done));
    }
    void DispatchCompletions() override {
        // The list is taken out before any callback runs. A callback that causes another answer
        // then adds to an empty arrived, not to the list being looped over, and that answer waits
        // for the next dispatch.
        auto ready = std::move(arrived);
        arrived.clear();
        for (auto& r : ready) r();
    }
    void SetAnalyticsCollectionEnabled(bool enabled) override {
        log_->Add(std::string("analytics.SetAnalyticsCollectionEnabled(") + (enabled ? "true" : "false") + ")");
    }
    void SetUserProperty(const std::string& name, const std::string& value) override {
        log_->Add("analytics.SetUserProperty(" + name + "," + value + ")");
    }
    void SetUserId(const std::string& userId) override { log_->Add("analytics.SetUserId(" + userId + ")"); }
    void SetSessionTimeoutDuration(std::chrono::seconds timeout) override {
        log_->Add("analytics.SetSessionTimeoutDuration(" + std::to_string(timeout.count()) + ")");
    }
    void LogEvent(const std::string& name) override { log_->Add("analytics.LogEvent(" + name + ")"); }

    // Answers every pending check; the answers reach the caller at its next dispatch.
    void CompleteChecks(platform::DependencyStatus status) {
        // Each callback is bound to the status given now. Two pending checks become two entries in
        // arrived and pending is emptied, so a second call adds nothing until a new check is made.
        for (auto& p : pending) arrived.push_back([p = std::move(p), status] { p(status); });
        pending.clear();
    }
    std::vector<std::function<void(platform::DependencyStatus)>> pending;
    std::vector<std::function<void()>> arrived;

private:
    std::shared_ptr<CallLog> log_;
};

class FakeAttribution : public platform::AttributionService {
public:
    explicit FakeAttribution(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}
    void SetDevKey(const std::string& devKey) override {
        // The key is kept for comparison but left out of the log line. InitSDK then logs "samekey"
        // or "otherkey", which lets a test check that both calls got the same key without spelling
        // it out.
        devKey_ = devKey;
        log_->Add("attribution.SetDevKey()");
    }
    void SetAppId(const std::string& appId) override { log_->Add("attribution.SetAppId(" + appId + ")"); }
    void InitSDK(const std::string& devKey, const std::string& callbackObjectName) override {
        log_->Add(std::string("attribution.InitSDK(") + (devKey == devKey_ ? "samekey" : "otherkey") + "," +
                  callbackObjectName + ")");
    }
    void TrackEvent(const std::string& name, const std::map<std::string, std::string>& parameters) override {
        // Only the number of parameters is logged, so an event "win" with three of them reads
        // "attribution.TrackEvent(win,3)".
        log_->Add("attribution.TrackEvent(" + name + "," + std::to_string(parameters.size()) + ")");
    }
    const std::string& devKey() const { return devKey_; }

private:
    std::shared_ptr<CallLog> log_;
    std::string devKey_;
};

class FakeSocial : public platform::SocialService {
public:
    explicit FakeSocial(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}
    bool IsInitialized() const override { return initialized; }
    void Init(std::function<void()> onInitialized) override {
        log_->Add("social.Init()");
        // The flag is set before the callback, which runs inside this call, so a callback that
        // asks IsInitialized() gets true.
        initialized = true;
        if (onInitialized) onInitialized();
    }
    void ActivateApp() override { log_->Add("social.ActivateApp()"); }
    bool initialized = false;

private:
    std::shared_ptr<CallLog> log_;
};

class FakeDeviceInfo : public platform::DeviceInfo {
public:
    explicit FakeDeviceInfo(std::string id) : id(std::move(id)) {}
    std::string DeviceId() override {
        // Counting the reads lets a test see whether the id was asked for again or remembered by
        // the caller.
        ++reads;
        return id;
    }
    std::string id;
    int reads = 0;
};

// Installs the four fakes into the current services (keeping what is already there) and keeps
// pointers to them.
struct OutsideFakes {
    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    FakeAnalytics* analytics = nullptr;
    FakeAttribution* attribution = nullptr;
    FakeSocial* social = nullptr;
    FakeDeviceInfo* device = nullptr;

    explicit OutsideFakes(std::string deviceId = "device-1") {
        // The fakes go into whatever services are current, so this must be made after
        // HeadlessWorld, whose constructor resets the services and installs new ones.
        auto& s = platform::Services::Current();
        auto a = std::make_unique<FakeAnalytics>(log);
        auto t = std::make_unique<FakeAttribution>(log);
        auto so = std::make_unique<FakeSocial>(log);
        auto d = std::make_unique<FakeDeviceInfo>(std::move(deviceId));
        // The plain pointers are taken before ownership moves into the services below. They are
        // valid only while those services keep these fakes.
        analytics = a.get();
        attribution = t.get();
        social = so.get();
        device = d.get();
        s.analytics = std::move(a);
        s.attribution = std::move(t);
        s.social = std::move(so);
        s.device = std::move(d);
    }
};

}  // namespace td::testing
