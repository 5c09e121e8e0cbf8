// The one door to the outside services: analytics, attribution and the social platform. It
// starts them once, re-activates the social platform when the app comes back from the
// background, and forwards every named game event. Nothing is ever read back.
#pragma once

#include <string>

#include "engine/core/engine.h"
#include "engine/core/wiring.h"
#include "services/attribution_callbacks.h"

namespace td {

// From data/settings.json. The developer key is a secret: it is never logged or written out.
struct SdkSettings {
    std::string developerKey;    // the attribution service's key, 22 characters
    std::string storePackageId;  // the attribution service's app id
    std::string storeName = "Google Play";  // the analytics sign-up method
    bool loaded = false;

    static SdkSettings Load(const DataNode& root);
};

class SDKManager : public Behaviour {
public:
    static constexpr const char* kAttributionCallbackObject = "AttributionCallbacks";

    static inline bool Inited = false;
    // "Usage statistics" in the settings (loaded with the profile): off, no outside service is
    // started or told anything, so the event journal stays as it is.
    static inline bool UsageStatistics = true;
    static inline std::string deviceUniqueId;
    static inline SdkSettings settings;

    Ref<AttributionCallbacks> attributionCallbacks;

    // The world's hub, made on first use on an object of its own that survives scene loads (the
    // services scene makes it, so the parts that report events `Require` it).
    static SDKManager& Of(World& world);
    // Reads the settings (the scene does this while it is built, so a bad file stops start-up).
    static void LoadSettings();
    static bool analyticsReady() { return analyticsInitialized; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void InitSDK();
    void InitAttribution();
    void InitializeAnalytics(const std::string& storeName);
    void ReportGameEvent(const std::string& eventKey);
    bool CanPlayVideoAd() const { return true; }
    // The "Usage statistics" switch: off stops every outside call and the journal; switched on
    // for the first time this run, the hub starts the services on its next frame.
    static void SetUsageStatistics(bool on);
    // The app went to the background (true) or came back (false).
    void OnApplicationPause(bool pause);

private:
    friend struct SdkManagerReset;
    static inline bool analyticsInitialized = false;

    static void ActivateSocial();
};

}  // namespace td
