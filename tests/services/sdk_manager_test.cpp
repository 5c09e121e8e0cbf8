// The analytics hub: start-up order, the attribution-only phase before the analytics check
// completes, re-initialising, resume, and the developer key never reaching the log.
#include <gtest/gtest.h>

#include "services/sdk_manager.h"
#include "support/fake_outside_services.h"
#include "support/headless_world.h"

namespace td {
namespace {

using testing::HeadlessWorld;
using testing::OutsideFakes;
using platform::DependencyStatus;
using Calls = std::vector<std::string>;

// Members are built in the order declared: the world first, since its constructor resets the
// platform services, then the fakes, then the log capture. The settings are loaded in the
// constructor body, once all three exist, and a test asks for the hub only after that.
struct HubFixture {
    HeadlessWorld hw;
    OutsideFakes fakes;
    Debug::Capture log;

    explicit HubFixture(std::string deviceId = "device-1") : fakes(std::move(deviceId)) { SDKManager::LoadSettings(); }
    // Empties the shared call log as it reads it, so each expectation sees just the calls made
    // since the previous Take.
    Calls Take() {
        Calls c = fakes.log->calls;
        fakes.log->Clear();
        return c;
    }
    // Completes the pending dependency check with the given status, then runs one frame so that
    // the hub's reaction is in place on return. It needs a check already requested, so tests step
    // a frame after making the hub.
    void Ready(DependencyStatus status = DependencyStatus::Available) {
        fakes.analytics->CompleteChecks(status);
        hw.StepFrame();
    }
};

TEST(SDKManager, StartsEveryServiceOnceThenSendsToBothWhenAnalyticsIsReady) {
    HubFixture f;
    SDKManager& hub = SDKManager::Of(*World::Current());
    // The first call to Of made the hub; a later one must return the same object, not a second
    // hub.
    EXPECT_EQ(&SDKManager::Of(*World::Current()), &hub);
    EXPECT_EQ(hub.gameObject().name(), "SDKManager");
    f.hw.StepFrame();
    EXPECT_TRUE(f.log.Contains("AndroidSdkManager Start()"));
    EXPECT_TRUE(SDKManager::Inited);
    EXPECT_EQ(SDKManager::deviceUniqueId, "device-1");
    // The whole list is compared, so both the order and the absence of extra calls are checked.
    // The dependency check comes last, and no other analytics call may appear until it completes.
    EXPECT_EQ(f.Take(), (Calls{"social.Init()", "social.ActivateApp()", "attribution.SetDevKey()",
                               "attribution.SetAppId(com.turretderby.game)",
                               "attribution.InitSDK(samekey,AttributionCallbacks)",
                               "analytics.CheckAndFixDependenciesAsync()"}));
    ASSERT_TRUE(hub.attributionCallbacks);
    EXPECT_EQ(hub.attributionCallbacks->transform().parent(), &hub.transform());

    // Before the check completes, events reach attribution only.
    hub.ReportGameEvent("af_open");
    EXPECT_EQ(f.Take(), (Calls{"attribution.TrackEvent(af_open,0)"}));

    f.Ready();
    EXPECT_TRUE(SDKManager::analyticsReady());
    // The user id sent here is the device id read at start-up.
    EXPECT_EQ(f.Take(), (Calls{"analytics.SetAnalyticsCollectionEnabled(true)",
                               "analytics.SetUserProperty(sign_up_method,Google Play)",
                               "analytics.SetUserId(device-1)", "analytics.SetSessionTimeoutDuration(1800)"}));
    EXPECT_TRUE(f.log.Contains("Enabling data collection."));
    EXPECT_TRUE(f.log.Contains("Set user properties."));

    // Once analytics is ready, each event goes to analytics first and to attribution second, under
    // the same key.
    for (const char* key : {"ge_New_Login", "GameOverGrade2"}) hub.ReportGameEvent(key);
    EXPECT_EQ(f.Take(), (Calls{"analytics.LogEvent(ge_New_Login)", "attribution.TrackEvent(ge_New_Login,0)",
                               "analytics.LogEvent(GameOverGrade2)", "attribution.TrackEvent(GameOverGrade2,0)"}));
    EXPECT_TRUE(hub.CanPlayVideoAd());

    // The hub outlives the scene it was made in.
    f.hw.world().DestroySceneObjects(f.hw.world().activeScene());
    f.hw.StepFrame();
    EXPECT_TRUE(hub.IsAlive());
}

TEST(SDKManager, SecondInitReRunsServicesButMakesOneCallbackObjectAndOneAnalyticsSetup) {
    HubFixture f;
    SDKManager& hub = SDKManager::Of(*World::Current());
    f.hw.StepFrame();
    f.Ready();
    // Kept to compare identity later: running InitSDK again must reuse this object, not replace
    // it.
    AttributionCallbacks* callbacks = hub.attributionCallbacks.get();
    f.Take();

    hub.InitSDK();
    // Unlike the first start, there is no social.Init(): the social SDK is already initialised, so
    // it is only activated. The attribution calls and the dependency check are made again in full.
    EXPECT_EQ(f.Take(), (Calls{"social.ActivateApp()", "attribution.SetDevKey()",
                               "attribution.SetAppId(com.turretderby.game)",
                               "attribution.InitSDK(samekey,AttributionCallbacks)",
                               "analytics.CheckAndFixDependenciesAsync()"}));
    f.Ready();
    // The second check also succeeds, yet the collection switch, user properties and session
    // timeout are not sent again.
    EXPECT_TRUE(f.Take().empty());
    EXPECT_EQ(hub.attributionCallbacks.get(), callbacks);
    EXPECT_EQ(hub.transform().childCount(), 1);
}

TEST(SDKManager, EmptyDeviceIdIsReadAgainWhenAnalyticsBecomesReady) {
    HubFixture f("");
    SDKManager::Of(*World::Current());
    f.hw.StepFrame();
    EXPECT_EQ(SDKManager::deviceUniqueId, "");
    // The id appears after start-up has read an empty one but before the check completes, which is
    // the moment it must be read again.
    f.fakes.device->id = "late-id";
    f.Ready();
    EXPECT_EQ(SDKManager::deviceUniqueId, "late-id");
    Calls calls = f.Take();
    // Searches instead of comparing the whole list, because the start-up calls were not taken
    // earlier and are still in it.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "analytics.SetUserId(late-id)"), calls.end());
}

TEST(SDKManager, FailedCheckIsLoggedAndAnalyticsGetsNothing) {
    HubFixture f;
    SDKManager& hub = SDKManager::Of(*World::Current());
    f.hw.StepFrame();
    f.Ready(DependencyStatus::UnavailableMissing);
    EXPECT_TRUE(f.log.Contains("Could not resolve all analytics dependencies: UnavailableMissing", LogLevel::Error));
    // Drops the start-up calls so that the next Take holds only what the event causes.
    f.Take();
    hub.ReportGameEvent("GameStart");
    EXPECT_EQ(f.Take(), (Calls{"attribution.TrackEvent(GameStart,0)"}));
}

TEST(SDKManager, PauseDoesNothingAndResumeActivatesTheSocialSdk) {
    HubFixture f;
    SDKManager& hub = SDKManager::Of(*World::Current());
    f.hw.StepFrame();
    f.Take();
    hub.OnApplicationPause(true);
    EXPECT_TRUE(f.Take().empty());
    hub.OnApplicationPause(false);
    EXPECT_EQ(f.Take(), (Calls{"social.ActivateApp()"}));
    // Makes the social SDK report itself uninitialised, so this resume has to call Init before
    // ActivateApp, where the previous one only activated.
    f.fakes.social->initialized = false;
    hub.OnApplicationPause(false);
    EXPECT_EQ(f.Take(), (Calls{"social.Init()", "social.ActivateApp()"}));
}

TEST(SDKManager, DeveloperKeyNeverReachesTheLog) {
    HubFixture f;
    const std::string key = SDKManager::settings.developerKey;
    // The same length that the settings loader demands further down, so the search through the log
    // looks for a full key.
    ASSERT_EQ(key.size(), 22u);
    SDKManager& hub = SDKManager::Of(*World::Current());
    f.hw.StepFrame();
    f.Ready();
    hub.ReportGameEvent("af_Login");
    EXPECT_EQ(f.fakes.attribution->devKey(), key);

    // A key of the wrong length is refused without showing it.
    const std::string wrong = "a-secret-that-is-too-long-for-a-key";
    try {
        SdkSettings::Load(DataNode::Parse(R"({"attribution":{"developerKey":")" + wrong +
                                              R"(","storePackageId":"x"},"analytics":{"storeName":"s"}})",
                                          "settings.json"));
        ADD_FAILURE();
    } catch (const DataError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "settings.json: attribution.developerKey: must be 22 characters long, has 35");
    }
    // Runs last so that it covers start-up, the completed check, an event and the refused
    // settings. The refusal may state the length, 35, but not the text.
    for (const LogLine& line : f.log.Lines()) {
        EXPECT_EQ(line.text.find(key), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find(wrong), std::string::npos) << line.text;
    }
}


// With "Usage statistics" off no outside service hears anything; switched on, the hub starts
// them as it would have at start-up, and switched off again the events stop.
TEST(SDKManager, UsageStatisticsOffSilencesEveryService) {
    HubFixture f;
    // Set before the hub exists, so its first frame already runs with statistics off.
    SDKManager::UsageStatistics = false;
    SDKManager& hub = SDKManager::Of(*World::Current());
    f.hw.StepFrame();
    hub.ReportGameEvent("GameStart");
    hub.OnApplicationPause(false);
    EXPECT_EQ(f.Take(), Calls{});
    EXPECT_FALSE(SDKManager::Inited);

    SDKManager::SetUsageStatistics(true);
    f.hw.StepFrame();  // the hub starts them on its next frame
    EXPECT_TRUE(SDKManager::Inited);
    // The same six as in a normal start: two social calls, three attribution calls and one
    // dependency check.
    EXPECT_EQ(f.Take().size(), 6u) << "social, attribution and the analytics check";
    hub.ReportGameEvent("GameStart");
    // The dependency check is still pending, so only attribution receives the event.
    EXPECT_EQ(f.Take(), (Calls{"attribution.TrackEvent(GameStart,0)"}));

    SDKManager::SetUsageStatistics(false);
    hub.ReportGameEvent("GameOverTotal");
    // The check requested while statistics were on completes after they are switched off. One
    // event is sent before that and one after, and neither may reach a service; other calls are
    // not judged here.
    f.Ready();
    hub.ReportGameEvent("GameOverTotal");
    for (const std::string& call : f.Take()) EXPECT_EQ(call.find("GameOverTotal"), std::string::npos) << call;
}

}  // namespace
}  // namespace td
