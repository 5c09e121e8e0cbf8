/*
 * Starts the outside services and passes game events on to them. Start, or Update once usage
 * statistics are switched on, calls InitSDK, which reads the device id, activates the social
 * platform, sets up attribution and asks analytics to check its dependencies. The answer comes
 * back through DispatchCompletions in Update and leads to InitializeAnalytics; from then on
 * ReportGameEvent logs to analytics too. The progress flags, device id and settings are static, so
 * they outlive a single hub, and a new hub does not start the services twice.
 */
#include "services/sdk_manager.h"

#include <chrono>

#include "platform/services.h"

namespace td {

// These values are static and outlive a world, so they must be put back by hand. A new static in
// SDKManager needs a line here as well.
struct SdkManagerReset {
    static void Run() {
        SDKManager::analyticsInitialized = false;
        SDKManager::Inited = false;
        SDKManager::UsageStatistics = true;
        SDKManager::deviceUniqueId.clear();
        SDKManager::settings = SdkSettings{};
    }
};
TD_STATIC_RESET([] { SdkManagerReset::Run(); });

SdkSettings SdkSettings::Load(const DataNode& root) {
    SdkSettings s;
    DataNode attribution = root["attribution"];
    s.developerKey = attribution["developerKey"].String();
    // Say what is wrong with the key without ever showing it.
    if (s.developerKey.size() != 22)
        attribution["developerKey"].Fail(Concat("must be 22 characters long, has ", s.developerKey.size()));
    s.storePackageId = attribution["storePackageId"].String();
    if (s.storePackageId.empty()) attribution["storePackageId"].Fail("must not be empty");
    s.storeName = root["analytics"]["storeName"].String();
    if (s.storeName.empty()) root["analytics"]["storeName"].Fail("must not be empty");
    s.loaded = true;
    return s;
}

// Load returns a complete value before the assignment happens, so an exception leaves the earlier
// settings untouched.
void SDKManager::LoadSettings() { settings = SdkSettings::Load(DataFiles::Load("settings.json")); }

SDKManager& SDKManager::Of(World& world) {
    if (SDKManager* found = world.GetService<SDKManager>()) return *found;
    return world.CreateGameObject("SDKManager").AddComponent<SDKManager>();
}

// The first hub in a world keeps the registration; a second one does not displace it.
void SDKManager::Awake() {
    if (!gameObject().world().GetService<SDKManager>()) Register(*this);
}

void SDKManager::Start() {
    if (!Inited) {
        Debug::Log("AndroidSdkManager Start()");
        InitSDK();
    }
    DontDestroyOnLoad(&gameObject());
}

void SDKManager::Update() {
    // Covers a switch turned on after Start had skipped the services. Once Inited is set, turning
    // it off and on again starts nothing twice.
    if (UsageStatistics && !Inited) InitSDK();
    // Service answers arrive off the main thread; they are acted on here, between frames' work.
    if (auto* analytics = platform::Services::Current().analytics.get()) analytics->DispatchCompletions();
}

void SDKManager::OnDestroy() { Unregister(*this); }

void SDKManager::ActivateSocial() {
    auto* social = platform::Services::Current().social.get();
    if (!social || !UsageStatistics) return;
    if (social->IsInitialized()) {
        social->ActivateApp();
    } else {
        // The service is looked up again when the answer arrives, rather than keeping a pointer
        // across the wait.
        social->Init([] {
            if (auto* s = platform::Services::Current().social.get()) s->ActivateApp();
        });
    }
}

void SDKManager::InitSDK() {
    if (!UsageStatistics) {
        Debug::Log("usage statistics are off: no outside service is started");
        return;
    }
    auto& services = platform::Services::Current();
    deviceUniqueId = services.device ? services.device->DeviceId() : std::string();
    // Set before the services are called, so Update does not start them again on the next frame
    // while analytics is still answering.
    Inited = true;

    ActivateSocial();
    // Must run before the analytics answer is handled: it loads the settings if the scene has not,
    // and the callback reads storeName from them.
    InitAttribution();

    if (auto* analytics = services.analytics.get()) {
        // Answered in a later frame's Update, by whichever hub is then alive.
        analytics->CheckAndFixDependenciesAsync([self = Ref<SDKManager>(this)](platform::DependencyStatus status) {
            if (status == platform::DependencyStatus::Available) {
                // The hub may have been destroyed while the check ran; the reference is then empty
                // and the answer is dropped.
                if (self) self->InitializeAnalytics(settings.storeName);
            } else {
                Debug::LogError(Concat("Could not resolve all analytics dependencies: ",
                                       platform::DependencyStatusName(status)));
            }
        });
    }
}

void SDKManager::InitAttribution() {
    if (!settings.loaded) {
        try {
            LoadSettings();
        } catch (const DataError& e) {
            // Normally read while the scene is built; here the game goes on without attribution
            // settings rather than stopping half-way through a frame.
            Debug::LogError(e.what());
            // Counts the present settings as loaded, so a later call does not try the file again.
            settings.loaded = true;
        }
    }
    if (auto* attribution = platform::Services::Current().attribution.get()) {
        attribution->SetDevKey(settings.developerKey);
        attribution->SetAppId(settings.storePackageId);
        attribution->InitSDK(settings.developerKey, kAttributionCallbackObject);
    }
    if (!attributionCallbacks) {
        // Made under the same constant that was passed to InitSDK above, so the name given to the
        // service and the object's name agree.
        GameObject& go = GameObject::Create(kAttributionCallbackObject);
        attributionCallbacks = &go.AddComponent<AttributionCallbacks>();
        go.transform().SetParent(&transform());
    }
}

void SDKManager::InitializeAnalytics(const std::string& storeName) {
    if (analyticsInitialized) return;
    auto& services = platform::Services::Current();
    auto* analytics = services.analytics.get();
    Debug::Log("Enabling data collection.");
    if (analytics) analytics->SetAnalyticsCollectionEnabled(true);
    Debug::Log("Set user properties.");
    if (analytics) analytics->SetUserProperty(platform::AnalyticsService::kUserPropertySignUpMethod, storeName);
    // Asks again only when InitSDK got no id, and before SetUserId, which needs the result.
    if (deviceUniqueId.empty() && services.device) deviceUniqueId = services.device->DeviceId();
    if (analytics) {
        analytics->SetUserId(deviceUniqueId);
        analytics->SetSessionTimeoutDuration(std::chrono::minutes(30));
    }
    analyticsInitialized = true;
}

// Events that come before analytics is ready are not kept for it; attribution gets them without
// that wait.
void SDKManager::ReportGameEvent(const std::string& eventKey) {
    if (!UsageStatistics) return;
    auto& services = platform::Services::Current();
    if (analyticsInitialized && services.analytics) services.analytics->LogEvent(eventKey);
    if (services.attribution) services.attribution->TrackEvent(eventKey, {});
}

void SDKManager::SetUsageStatistics(bool on) {
    // Switched on for the first time this run: the hub starts the services on its next frame,
    // as it would have at start-up.
    UsageStatistics = on;
}

void SDKManager::OnApplicationPause(bool pause) {
    if (!pause) ActivateSocial();
}

}  // namespace td
