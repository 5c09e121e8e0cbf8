/*
 * Turns calls to the analytics, attribution and social services into JSON lines in a journal file
 * the three share. A call packs its arguments into a JSON object and hands it to Append, which
 * stamps it, opens the file if needed, writes the line and rotates a full file. The journal's
 * mutex guards its descriptor and byte count, because dependency checks reach it from threads of
 * their own. Their answers wait in a list under a second mutex until DispatchCompletions runs the
 * callbacks on its caller's thread.
 */
#include "platform/local_outside_services.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>

#include "platform/regular_file.h"
#include "platform/services.h"

namespace td::platform {

std::string_view DependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available: return "Available";
        case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
        case DependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
        case DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    // Reached when the value matches no enumerator, such as an integer cast to the enum.
    return "UnavailableOther";
}

namespace {
// Append calls this before taking the lock, so gmtime_r fills a local tm instead of the buffer
// gmtime shares between threads.
std::string UtcNow() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}
}  // namespace

// Nothing is opened here; the first Append or Writable does that.
EventJournal::EventJournal(std::filesystem::path file, std::uintmax_t rotateBytes)
    : file_(std::move(file)), rotateBytes_(rotateBytes) {}

EventJournal::~EventJournal() {
    if (fd_ >= 0) ::close(fd_);
}

// The caller must hold mutex_. After a failure fd_ stays negative, so the next call tries again
// and a file that has become writable is picked up; warned_ is not reset, which keeps the log to
// one line.
bool EventJournal::OpenLocked() {
    if (fd_ >= 0) return true;
    std::error_code ec;
    // The error is not looked at: if the folder is still absent, the open below fails and reports
    // it.
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
    std::string problem;
    fd_ = OpenRegularForAppend(file_, problem);
    if (fd_ < 0) {
        if (!warned_)
            Log(1, "cannot write the event journal " + file_.string() + " (" + problem + "); left alone, events are dropped");
        warned_ = true;
        return false;
    }
    // Lines left by an earlier run count towards rotation, so the size starts from the file and
    // not from zero.
    struct stat st {};
    size_ = ::fstat(fd_, &st) == 0 ? std::uintmax_t(st.st_size) : 0;
    return true;
}

// Creates a missing file as a side effect and leaves it open for the next Append.
bool EventJournal::Writable() {
    std::lock_guard lock(mutex_);
    return OpenLocked();
}

void EventJournal::Append(std::string_view service, std::string_view call, nlohmann::json fields) {
    // Setting a string key on an array or a number would throw, so such fields are replaced by an
    // empty object. The three keys set below overwrite fields of the same name.
    if (!fields.is_object()) fields = nlohmann::json::object();
    fields["time"] = UtcNow();
    fields["service"] = service;
    fields["call"] = call;
    std::lock_guard lock(mutex_);
    if (!OpenLocked()) return;
    // Indent -1 keeps the object on one line, and line breaks inside strings are escaped. The
    // replace handler swaps invalid UTF-8 for U+FFFD where the default would throw.
    const std::string line = fields.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + '\n';
    if (!WriteAllTo(fd_, line.data(), line.size())) {
        Log(1, "cannot write the event journal " + file_.string() + ": " + std::strerror(errno));
        ::close(fd_);
        // The next Append opens the file afresh and measures it again.
        fd_ = -1;
        return;
    }
    size_ += line.size();
    // Checked after the write, so a line is not split between files and the file may pass the
    // limit by part of its last line: with a limit of 100, a 10-byte line on 95 bytes gives 105,
    // then rotates.
    if (size_ >= rotateBytes_) {
        // The full file becomes the one old copy kept; the next line starts a new file. A rename
        // replaces whatever stood at the old copy's name, a link included, without following it.
        ::close(fd_);
        // A descriptor kept open would follow the renamed file, and later lines would land in the
        // old copy.
        fd_ = -1;
        std::filesystem::path old = file_;
        old += ".1";
        std::error_code ec;
        std::filesystem::rename(file_, old, ec);
        // After a failed rename the full file is still in place; the next Append reopens it, adds
        // its line and tries to rotate again.
        if (ec) Log(1, "cannot rotate the event journal " + file_.string() + ": " + ec.message());
        size_ = 0;
    }
}

LocalAnalyticsService::LocalAnalyticsService(std::shared_ptr<EventJournal> journal) : journal_(std::move(journal)) {}

// The threads use this object's members, so they must end before those are destroyed. Answers not
// yet dispatched are dropped without running their callbacks.
LocalAnalyticsService::~LocalAnalyticsService() {
    for (auto& t : checks_)
        if (t.joinable()) t.join();
}

void LocalAnalyticsService::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
    // Our one dependency is a journal we can write; the check touches the disk, so it runs off
    // the main thread and its answer is handed back by DispatchCompletions.
    checks_.emplace_back([this, done = std::move(done)]() mutable {
        DependencyStatus status =
            journal_ && journal_->Writable() ? DependencyStatus::Available : DependencyStatus::UnavailablePermission;
        // Taken after the disk work, so a slow check does not hold up DispatchCompletions.
        std::lock_guard lock(mutex_);
        arrived_.push_back({std::move(done), status});
    });
}

// The list is swapped out so callbacks run without the lock. A callback may therefore start
// another check, whose answer waits for a later call.
void LocalAnalyticsService::DispatchCompletions() {
    std::vector<Completion> ready;
    {
        std::lock_guard lock(mutex_);
        ready.swap(arrived_);
    }
    for (auto& c : ready)
        if (c.done) c.done(c.status);
}

// The switch itself is journaled in both directions. Collection starts off, and the calls below
// are dropped, not queued, while it is off.
void LocalAnalyticsService::SetAnalyticsCollectionEnabled(bool enabled) {
    collecting_ = enabled;
    journal_->Append("analytics", "set_collection_enabled", {{"enabled", enabled}});
}

void LocalAnalyticsService::SetUserProperty(const std::string& name, const std::string& value) {
    if (collecting_) journal_->Append("analytics", "set_user_property", {{"name", name}, {"value", value}});
}

void LocalAnalyticsService::SetUserId(const std::string& userId) {
    if (collecting_) journal_->Append("analytics", "set_user_id", {{"userId", userId}});
}

void LocalAnalyticsService::SetSessionTimeoutDuration(std::chrono::seconds timeout) {
    if (collecting_) journal_->Append("analytics", "set_session_timeout", {{"seconds", timeout.count()}});
}

void LocalAnalyticsService::LogEvent(const std::string& name) {
    if (collecting_) journal_->Append("analytics", "log_event", {{"name", name}});
}

void LocalAttributionService::SetDevKey(const std::string& devKey) { devKey_ = devKey; }

void LocalAttributionService::SetAppId(const std::string& appId) { appId_ = appId; }

// SetAppId has to come first for the id to appear in this line. Of the key, just whether it is
// non-empty is written.
void LocalAttributionService::InitSDK(const std::string& devKey, const std::string& callbackObjectName) {
    devKey_ = devKey;
    journal_->Append("attribution", "init",
                     {{"appId", appId_}, {"callbackObject", callbackObjectName}, {"devKeySet", !devKey_.empty()}});
}

void LocalAttributionService::TrackEvent(const std::string& name, const std::map<std::string, std::string>& parameters) {
    journal_->Append("attribution", "track_event", {{"name", name}, {"parameters", parameters}});
}

void LocalSocialService::Init(std::function<void()> onInitialized) {
    // Set before the callback, which runs inside this call and may ask IsInitialized.
    initialized_ = true;
    journal_->Append("social", "init");
    if (onInitialized) onInitialized();
}

void LocalSocialService::ActivateApp() { journal_->Append("social", "activate_app"); }

// One journal means one lock, one descriptor and one rotation count for the three services; it
// lives until the last of them is destroyed.
LocalOutsideServices MakeLocalOutsideServices(const std::filesystem::path& profileFolder) {
    auto journal = std::make_shared<EventJournal>(profileFolder / "events.jsonl");
    LocalOutsideServices s;
    s.analytics = std::make_unique<LocalAnalyticsService>(journal);
    s.attribution = std::make_unique<LocalAttributionService>(journal);
    s.social = std::make_unique<LocalSocialService>(journal);
    return s;
}

}  // namespace td::platform
