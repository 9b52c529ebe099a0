/*
 * Runs the app-open ad controller on a headless engine against a simulated ad network, and checks
 * when an ad is loaded, shown, withheld and replaced. Tests send background and foreground notices
 * to the network and then run frames, which advance the network's clock and let the resulting work
 * reach the main thread. Two clocks are involved: the network's moves with the frames and times
 * loading and display, while the controller's is the fixture's now, which moves only when a test
 * changes it. The controller's opened and closed events are counted to tell what happened.
 */
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Settings.h"
#include "platform/ads/AdNetwork.h"
#include "platform/ads/AppOpenAd.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/headless/HeadlessBackend.h"
#include "services/AnalyticsController.h"
#include "services/AppOpenAdController.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace orbitune {
namespace {

using ads::AdFormat;
using Strings = std::vector<std::string>;

// With a manual clock the load delay and the display time are measured in simulated seconds, so
// they pass as fast as frames can be run.
ads::AdNetworkConfig ManualClock() {
    ads::AdNetworkConfig config;
    config.manualClock = true;
    config.loadDelaySeconds = 1.0;
    config.appOpenSeconds = 2.0;
    return config;
}

// The controller with the ad network (its clock moved with every frame) and analytics.
class AppOpenAdControllerTest : public ::testing::Test {
  protected:
    AppOpenAdControllerTest()
        : backend(engine), network(engine.dispatcher(), ManualClock()), client({}) {
        // Settings are filled in before the controller is added; the tests later find these values
        // in the load records and the request configuration.
        settings.Set("ads.appOpenUnitId", "unit-app-open");
        settings.Set("ads.targetingKeyword", "songs");
        settings.Set("ads.testDeviceIds", nlohmann::json::array({"SIMULATOR", "0123ABCD"}));
        engine.Provide<Settings>(&settings);
        engine.Provide<ads::AdNetwork>(&network);
        engine.Provide<analytics::AnalyticsClient>(&client);
        // Each frame passes its time step to the network. Without this the manual clock would
        // stand still and a load would not finish by running frames.
        backend.AddTicker([this](double dt) { network.AdvanceClock(dt); });
        GameObject* object = engine.scene().CreateObject("Ads");
        object->AddComponent<AnalyticsController>();
        controller = object->AddComponent<AppOpenAdController>();
        // The controller reads now through this lambda, so changing the member ages a loaded ad by
        // hours without running frames.
        controller->localClock = [this] { return now; };
        controller->OnAdOpeningEvent.AddListener([this] { ++opened; });
        controller->OnAdClosedEvent.AddListener([this] { ++closed; });
    }
    // Members are destroyed in reverse order, so client and network go before engine. Shutting the
    // engine down here lets its components finish while those services still exist.
    ~AppOpenAdControllerTest() override { engine.Shutdown(); }

    // The network answers on its own thread: waits are bounded by real time.
    bool RunUntil(const std::function<bool()>& condition) {
        // The two minutes are a limit, not a delay, and the result tells whether the condition was
        // met; callers assert on it so that a timeout fails the test.
        return backend.RunUntilWithin(condition, std::chrono::seconds(120));
    }
    // The ad the controller asks for once the network is up.
    void LoadAd() {
        ASSERT_TRUE(RunUntil([&] { return controller->appOpenAd != nullptr; }));
    }
    void ComeBack() {
        network.NotifyAppStateChanged(ads::AppState::Background);
        network.NotifyAppStateChanged(ads::AppState::Foreground);
        // The notice is first handled by the network and its show then handed to the main thread;
        // two frames leave room for both steps.
        backend.RunFrames(2);
    }

    Settings settings;
    // Declared before backend and network because both are constructed from it.
    Engine engine;
    HeadlessBackend backend;
    ads::AdNetwork network;
    analytics::AnalyticsClient client;
    AppOpenAdController* controller = nullptr;
    AppOpenAdController::Clock::time_point now = AppOpenAdController::Clock::now();
    int opened = 0;
    int closed = 0;
};

// A foreground notice that arrives while the first ad is still loading is logged but neither shows
// an ad nor asks for a second one. It isn't remembered either: once the ad is loaded, it takes a
// new return to show it.
TEST_F(AppOpenAdControllerTest, StartsTheNetworkAndLoadsTheFirstAdForTheFirstReturn) {
    LogCapture start;
    backend.RunFrames(2);
    EXPECT_TRUE(start.Contains("Initialization complete."));
    EXPECT_TRUE(network.isInitialized());
    auto configuration = network.GetRequestConfiguration();
    EXPECT_EQ(configuration.tagForChildDirectedTreatment, -1);
    EXPECT_EQ(configuration.testDeviceIds, (Strings{"SIMULATOR", "0123ABCD"}));

    // The first app-open ad is asked for once the network is up.
    EXPECT_EQ(network.LoadCount(AdFormat::AppOpen), 1);

    // A fresh capture keeps the startup messages out, so the exact comparison covers this notice
    // alone.
    LogCapture log;
    network.NotifyAppStateChanged(ads::AppState::Foreground);
    backend.RunFrames(2);
    EXPECT_EQ(log.Lines(), Strings{"App State is Foreground"});
    EXPECT_FALSE(network.shownAd());

    // Loaded, it waits for the next return: the cold start shows none.
    ASSERT_TRUE(RunUntil([&] { return controller->appOpenAd != nullptr; }));
    backend.RunFrames(2);
    EXPECT_FALSE(network.shownAd());
    EXPECT_EQ(opened, 0);
    ComeBack();
    EXPECT_TRUE(network.shownAd());
    EXPECT_EQ(opened, 1);
    // Still one load, although the ad is on screen: the next is requested when this one closes,
    // not when it opens.
    EXPECT_EQ(network.LoadCount(AdFormat::AppOpen), 1);
}

TEST_F(AppOpenAdControllerTest, AReturnShowsTheAdAndItsCloseLoadsTheNextWithoutShowing) {
    backend.RunFrame();
    LoadAd();
    auto records = network.loadRecords();
    EXPECT_EQ(records.back().adUnitId, "unit-app-open");
    EXPECT_EQ(records.back().keywords, Strings{"songs"});
    EXPECT_EQ(records.back().orientation, ads::ScreenOrientation::Portrait);
    EXPECT_TRUE(controller->IsAppOpenAdAvailable());
    // Kept to tell the replacement from this ad after the close.
    auto first = controller->appOpenAd;

    network.NotifyAppStateChanged(ads::AppState::Background);
    backend.RunFrames(2);
    EXPECT_FALSE(network.shownAd());
    network.NotifyAppStateChanged(ads::AppState::Foreground);
    backend.RunFrames(2);
    ASSERT_TRUE(network.shownAd());
    EXPECT_EQ(network.shownAd()->format, AdFormat::AppOpen);
    EXPECT_EQ(opened, 1);

    // Nothing closes the ad explicitly; running frames carries the clock past its two seconds of
    // display.
    ASSERT_TRUE(RunUntil([&] { return closed == 1; }));
    EXPECT_EQ(network.LoadCount(AdFormat::AppOpen), 2);
    // The null check matters because the controller may hold no ad between the close and the end
    // of the next load.
    ASSERT_TRUE(RunUntil([&] { return controller->appOpenAd && controller->appOpenAd != first; }));
    // Many more frames than a show needs, so an ad that opened merely because it had loaded would
    // be noticed.
    backend.RunFrames(120);
    EXPECT_FALSE(network.shownAd());
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(controller->IsAppOpenAdAvailable());

    auto events = client.StoredEvents();
    // Stops the test here if nothing was stored, as back() on an empty vector is undefined.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(
        events.back().ToJsonText(false, false),
        R"({"kind":"business","currency":"USD","amount":4000,"itemType":"ADS","itemId":"APPOPEN_AD","cartType":"AD"})");
}

// The limit is exclusive: an ad whose age equals APPOPEN_TIMEOUT is already too old, and one a
// millisecond younger may be shown. The age is exact because now doesn't move between the load and
// the addition below.
TEST_F(AppOpenAdControllerTest, AnAdLoadedFourHoursBeforeTheReturnIsNotShown) {
    backend.RunFrame();
    LoadAd();
    now += AppOpenAdController::APPOPEN_TIMEOUT;
    EXPECT_FALSE(controller->IsAppOpenAdAvailable());
    ComeBack();
    EXPECT_FALSE(network.shownAd());
    EXPECT_EQ(opened, 0);

    // Also shows that the refused return doesn't stop a later one from showing an ad.
    now -= std::chrono::milliseconds(1);
    ComeBack();
    EXPECT_TRUE(network.shownAd());
}

TEST_F(AppOpenAdControllerTest, ANoticeAfterTheControllerIsGoneReachesNothing) {
    backend.RunFrame();
    LoadAd();
    // The notice is handled and its show handed to the main thread; the controller goes
    // before the main thread gets to it.
    network.NotifyAppStateChanged(ads::AppState::Foreground);
    // A step of zero lets the network deliver the notice without time passing and without a frame,
    // so the queued show is still waiting when the object is destroyed.
    network.AdvanceClock(0.0);
    // Takes the whole object with both components, so controller must not be used after this line.
    engine.scene().DestroyImmediate(&controller->gameObject());
    // These frames run the show queued before the destruction; the notice that follows covers one
    // sent after it.
    backend.RunFrames(3);
    network.NotifyAppStateChanged(ads::AppState::Foreground);
    backend.RunFrames(3);
    EXPECT_FALSE(network.shownAd());
}

}  // namespace
}  // namespace orbitune
