// The local outside services: every call is written as one JSON line to events.jsonl in the
// profile folder, so a player or a developer can see exactly what the game reports. Nothing
// leaves the machine and no key is ever written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/outside_services.h"

namespace td::platform {

// Appends one JSON object per line, stamped with the UTC time; each line is one write. At 1 MiB
// the file is rotated: it becomes "<file>.1" (replacing the older one) and a new file is begun,
// so the journal never holds more than about 2 MiB. The file is opened only if it is a regular
// file (created if missing), never through a link: anything else in its place is left alone
// and events are dropped, with one log line.
class EventJournal {
public:
    static constexpr std::uintmax_t kRotateBytes = 1u << 20;

    explicit EventJournal(std::filesystem::path file, std::uintmax_t rotateBytes = kRotateBytes);
    ~EventJournal();
    EventJournal(const EventJournal&) = delete;
    EventJournal& operator=(const EventJournal&) = delete;
    void Append(std::string_view service, std::string_view call, nlohmann::json fields = nlohmann::json::object());
    // True when the file can be opened for appending.
    bool Writable();
    const std::filesystem::path& file() const { return file_; }

private:
    std::mutex mutex_;
    bool OpenLocked();
    std::filesystem::path file_;
    std::uintmax_t rotateBytes_;
    std::uintmax_t size_ = 0;
    int fd_ = -1;
    bool warned_ = false;
};

class LocalAnalyticsService : public AnalyticsService {
public:
    explicit LocalAnalyticsService(std::shared_ptr<EventJournal> journal);
    ~LocalAnalyticsService() override;

    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) override;
    void DispatchCompletions() override;
    void SetAnalyticsCollectionEnabled(bool enabled) override;
    void SetUserProperty(const std::string& name, const std::string& value) override;
    void SetUserId(const std::string& userId) override;
    void SetSessionTimeoutDuration(std::chrono::seconds timeout) override;
    void LogEvent(const std::string& name) override;

private:
    struct Completion {
        std::function<void(DependencyStatus)> done;
        DependencyStatus status;
    };
    std::shared_ptr<EventJournal> journal_;
    std::mutex mutex_;
    std::vector<Completion> arrived_;
    std::vector<std::thread> checks_;
    bool collecting_ = false;
};

class LocalAttributionService : public AttributionService {
public:
    explicit LocalAttributionService(std::shared_ptr<EventJournal> journal) : journal_(std::move(journal)) {}
    void SetDevKey(const std::string& devKey) override;
    void SetAppId(const std::string& appId) override;
    void InitSDK(const std::string& devKey, const std::string& callbackObjectName) override;
    void TrackEvent(const std::string& name, const std::map<std::string, std::string>& parameters) override;

private:
    std::shared_ptr<EventJournal> journal_;
    std::string devKey_;  // kept for a real client; never written anywhere
    std::string appId_;
};

class LocalSocialService : public SocialService {
public:
    explicit LocalSocialService(std::shared_ptr<EventJournal> journal) : journal_(std::move(journal)) {}
    bool IsInitialized() const override { return initialized_; }
    void Init(std::function<void()> onInitialized) override;
    void ActivateApp() override;

private:
    std::shared_ptr<EventJournal> journal_;
    bool initialized_ = false;
};

// The three local services writing to "<profile>/events.jsonl".
struct LocalOutsideServices {
    std::unique_ptr<AnalyticsService> analytics;
    std::unique_ptr<AttributionService> attribution;
    std::unique_ptr<SocialService> social;
};
LocalOutsideServices MakeLocalOutsideServices(const std::filesystem::path& profileFolder);

}  // namespace td::platform
