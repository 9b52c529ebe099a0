/*
 * Drives the ad network through loads, full-screen shows and banners, and compares the exact order
 * of events its handlers report. Under the fixture's manual clock nothing becomes due until a test
 * calls AdvanceClock, and the tests count on the due handlers having run by the time it returns.
 * Those handlers run on a thread other than the test's, so what they see goes through a locked
 * Recorder. Outcomes are scripted before the load or show that uses them. The last test leaves the
 * manual clock and polls in real time instead.
 */
#include "platform/MainThreadDispatcher.h"
#include "platform/ads/AdNetwork.h"
#include "platform/ads/AppOpenAd.h"
#include "platform/ads/BannerView.h"
#include "platform/ads/InterstitialAd.h"
#include "platform/ads/RewardedAd.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orbitune::ads {
namespace {

// What the handlers saw, and whether any ran on the test's own thread.
class Recorder {
  public:
    // Called from handlers on the network's thread while the test may be reading, hence the lock.
    // One call on the test's thread sets the flag for good.
    void Add(std::string what) {
        std::lock_guard lock(_mutex);
        _seen.push_back(std::move(what));
        if (std::this_thread::get_id() == _mainThread) {
            _onMainThread = true;
        }
    }
    // Returns a copy, so the test can compare it without holding the lock while more events
    // arrive.
    std::vector<std::string> seen() const {
        std::lock_guard lock(_mutex);
        return _seen;
    }
    bool anyOnMainThread() const {
        std::lock_guard lock(_mutex);
        return _onMainThread;
    }

  private:
    mutable std::mutex _mutex;
    std::vector<std::string> _seen;
    // Taken when the recorder is constructed, so it has to be created on the test's own thread for
    // the thread check to mean anything.
    std::thread::id _mainThread = std::this_thread::get_id();
    bool _onMainThread = false;
};

using Strings = std::vector<std::string>;

// Turns each event of a full-screen ad into one line of text, so that a whole show can be compared
// as a list. The handlers hold the recorder by reference, so it must still exist whenever the ad
// raises an event.
void Watch(FullScreenAd& ad, Recorder& recorder) {
    ad.OnAdFullScreenContentOpened.Add([&] { recorder.Add("opened"); });
    ad.OnAdImpressionRecorded.Add([&] { recorder.Add("impression"); });
    ad.OnAdPaid.Add([&](AdValue v) {
        recorder.Add("paid " + std::to_string(v.value) + " " + v.currencyCode + " " +
                     std::string(PrecisionName(v.precision)));
    });
    ad.OnAdClicked.Add([&] { recorder.Add("clicked"); });
    ad.OnAdFullScreenContentClosed.Add([&] { recorder.Add("closed"); });
    ad.OnAdFullScreenContentFailed.Add([&](AdError e) { recorder.Add("failed " + e.message); });
}

class AdNetworkTest : public ::testing::Test {
  protected:
    // The durations here are the source of the numbers in the tests: a load takes 1 s, a rewarded
    // ad 15 s, an interstitial 5 s. The fixed seed keeps runs repeatable.
    AdNetworkConfig Config() {
        AdNetworkConfig config;
        config.manualClock = true;
        config.loadDelaySeconds = 1.0;
        config.rewardedSeconds = 15.0;
        config.interstitialSeconds = 5.0;
        config.seed = 7;
        return config;
    }
    // Also called by tests that need another configuration. It replaces the network SetUp made, so
    // scripts and loads have to come after it.
    void Make(AdNetworkConfig config) { network = std::make_unique<AdNetwork>(dispatcher, config); }
    void SetUp() override { Make(Config()); }

    // Loads one ad and moves the clock by exactly the load delay. The handler writes to a local by
    // reference, which works only because it has run before AdvanceClock returns. The result is
    // null if the load brought no ad, so callers assert on it first. Each call also ages the ads
    // loaded earlier by that delay.
    std::shared_ptr<RewardedAd> LoadRewarded() {
        std::shared_ptr<RewardedAd> loaded;
        network->LoadRewardedAd("unit-r", AdRequest{}.AddKeyword("music"),
                                [&](std::shared_ptr<RewardedAd> ad, std::optional<AdError>) {
                                    loaded = std::move(ad);
                                });
        network->AdvanceClock(network->config().loadDelaySeconds);
        return loaded;
    }
    std::shared_ptr<InterstitialAd> LoadInterstitial() {
        std::shared_ptr<InterstitialAd> loaded;
        network->LoadInterstitialAd(
            "unit-i", AdRequest{}, [&](std::shared_ptr<InterstitialAd> ad, std::optional<AdError>) {
                loaded = std::move(ad);
            });
        network->AdvanceClock(network->config().loadDelaySeconds);
        return loaded;
    }

    // Declared before the network that is built on it, so it is destroyed after it.
    MainThreadDispatcher dispatcher;
    std::unique_ptr<AdNetwork> network;
    Recorder recorder;
};

TEST_F(AdNetworkTest, LoadsFinishAfterTheDelayOnTheNetworksThread) {
    network->LoadInterstitialAd("unit-i", AdRequest{}.AddKeyword("music"),
                                [&](std::shared_ptr<InterstitialAd> ad, std::optional<AdError>) {
                                    recorder.Add(ad ? "ad" : "none");
                                });
    // The two steps sit on either side of the 1 s delay: nothing at 0.99 s, the ad once the total
    // reaches 1 s.
    network->AdvanceClock(0.99);
    EXPECT_TRUE(recorder.seen().empty());
    network->AdvanceClock(0.01);
    EXPECT_EQ(recorder.seen(), Strings{"ad"});
    EXPECT_FALSE(recorder.anyOnMainThread());

    auto records = network->loadRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].format, AdFormat::Interstitial);
    EXPECT_EQ(records[0].adUnitId, "unit-i");
    EXPECT_EQ(records[0].keywords, Strings{"music"});
    // The record carries the time of the request, 0, and not the 1 s at which the load finished.
    EXPECT_DOUBLE_EQ(records[0].requestedAt, 0.0);
}

TEST_F(AdNetworkTest, ScriptedLoadOutcomesComeInOrderThenTheFillRate) {
    AdNetworkConfig config = Config();
    // With a fill rate of zero an unscripted load cannot succeed. The first three loads use up the
    // three scripted outcomes, and the fourth falls back to the rate and reports "No fill."
    config.fillRate = 0.0;
    Make(config);
    network->ScriptLoad(AdFormat::Rewarded, LoadOutcome::Fill());
    network->ScriptLoad(AdFormat::Rewarded, LoadOutcome::Fail(2, "Network error."));
    // This outcome hands the handler neither an ad nor an error, so a caller cannot take a missing
    // error as proof of an ad.
    network->ScriptLoad(AdFormat::Rewarded, LoadOutcome::NoAdNoError());
    for (int i = 0; i < 4; ++i) {
        network->LoadRewardedAd("unit-r", AdRequest{},
                                [&](std::shared_ptr<RewardedAd> ad, std::optional<AdError> e) {
                                    recorder.Add(std::string(ad ? "ad" : "no ad") + " / " +
                                                 (e ? e->message : "no error"));
                                });
        network->AdvanceClock(1.0);
    }
    EXPECT_EQ(recorder.seen(), (Strings{"ad / no error", "no ad / Network error.",
                                        "no ad / no error", "no ad / No fill."}));
}

TEST_F(AdNetworkTest, ARewardedAdWatchedToItsEndPaysOutThenCloses) {
    auto ad = LoadRewarded();
    ASSERT_TRUE(ad);
    EXPECT_TRUE(ad->CanShowAd());
    network->ScriptPaid(AdFormat::Rewarded, AdValue{250, "EUR", AdPrecision::Precise});
    Watch(*ad, recorder);
    ad->Show([&](const Reward& r) { recorder.Add("reward " + std::to_string(int(r.amount))); });
    // A zero step delivers what is already due without moving time, so the opening events are seen
    // with the full 15 s still to run.
    network->AdvanceClock(0.0);
    EXPECT_EQ(recorder.seen(), (Strings{"opened", "impression", "paid 250 EUR Precise"}));
    // An ad can be shown once; it stops being showable as soon as it is on screen.
    EXPECT_FALSE(ad->CanShowAd());

    network->AdvanceClock(5.0);
    auto shown = network->shownAd();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->format, AdFormat::Rewarded);
    // 15 s in all less the 5 s just passed leaves 10.
    EXPECT_DOUBLE_EQ(shown->secondsLeft, 10.0);
    // A rewarded ad can be closed before its reward is earned, unlike an interstitial, whose
    // button waits for the countdown.
    EXPECT_TRUE(shown->closeEnabled);
    EXPECT_FALSE(shown->rewardEarned);

    // Brings the total to 15 s. The reward comes before the close, and the ad closes without a
    // press because no script asked it to wait.
    network->AdvanceClock(10.0);
    EXPECT_EQ(recorder.seen(),
              (Strings{"opened", "impression", "paid 250 EUR Precise", "reward 10", "closed"}));
    EXPECT_FALSE(network->shownAd());
    EXPECT_FALSE(recorder.anyOnMainThread());
}

TEST_F(AdNetworkTest, ClosingARewardedAdBeforeItsEndPaysNothing) {
    // Scripted, and by the close button.
    for (bool scripted : {true, false}) {
        // A fresh recorder for each pass, so the second pass cannot be satisfied by the first
        // one's "closed".
        Recorder seen;
        auto ad = LoadRewarded();
        ASSERT_TRUE(ad);
        if (scripted) {
            network->ScriptShow(AdFormat::Rewarded, ShowOutcome::CloseBeforePayout());
        }
        ad->OnAdFullScreenContentClosed.Add([&] { seen.Add("closed"); });
        ad->Show([&](const Reward&) { seen.Add("reward"); });
        network->AdvanceClock(1.0);
        if (!scripted) {
            // The press takes effect through the network's queue, so a zero step follows it.
            network->PressCloseButton();
            network->AdvanceClock(0.0);
        }
        // Runs past the 15 s the ad would have lasted: a late reward or a second "closed" would
        // show up in the list.
        network->AdvanceClock(20.0);
        EXPECT_EQ(seen.seen(), Strings{"closed"}) << "scripted " << scripted;
        EXPECT_FALSE(network->shownAd());
    }
}

TEST_F(AdNetworkTest, AnInterstitialClosesOnlyOnceItsCountdownHasRunOut) {
    // Without this script the interstitial would close itself when its 5 s are up, and the button
    // could not be tested after the countdown.
    network->ScriptShow(AdFormat::Interstitial, ShowOutcome::WaitForClose());
    auto ad = LoadInterstitial();
    ASSERT_TRUE(ad);
    Watch(*ad, recorder);
    ad->Show();
    network->AdvanceClock(1.0);
    ASSERT_TRUE(network->shownAd());
    EXPECT_FALSE(network->shownAd()->closeEnabled);

    // A press anywhere is taken by the ad; on the close button it does nothing yet.
    glm::vec2 onClose{AdLayout::CloseButton.x + 0.01f, AdLayout::CloseButton.y + 0.01f};
    EXPECT_TRUE(network->HandlePointerDown(onClose));
    EXPECT_TRUE(network->HandlePointerDown({0.5f, 0.5f}));
    network->AdvanceClock(0.0);
    EXPECT_TRUE(network->shownAd());

    // 1 s plus 4 s reaches the end of the 5 s countdown. The ad stays up, but its button now
    // works.
    network->AdvanceClock(4.0);
    ASSERT_TRUE(network->shownAd());
    EXPECT_TRUE(network->shownAd()->closeEnabled);
    EXPECT_DOUBLE_EQ(network->shownAd()->secondsLeft, 0.0);
    EXPECT_TRUE(network->HandlePointerDown(onClose));
    network->AdvanceClock(0.0);
    EXPECT_FALSE(network->shownAd());
    // Three presses give a single "clicked", from the one in the middle of the screen; presses on
    // the close button are not clicks. The paid value is the one used when none is scripted.
    EXPECT_EQ(recorder.seen(),
              (Strings{"opened", "impression", "paid 5000 USD Estimated", "clicked", "closed"}));
    // With no ad on screen the press is left for the game.
    EXPECT_FALSE(network->HandlePointerDown({0.5f, 0.5f}));
}

TEST_F(AdNetworkTest, ShowsThatCannotHappenFail) {
    // One ad for each reason a show can fail. The fourth load ends 3 s after the first, well
    // before any of them expires.
    auto first = LoadInterstitial();
    auto second = LoadInterstitial();
    auto third = LoadInterstitial();
    auto fourth = LoadInterstitial();
    ASSERT_TRUE(first && second && third && fourth);
    Watch(*first, recorder);
    Watch(*second, recorder);
    Watch(*third, recorder);
    Watch(*fourth, recorder);

    network->ScriptShow(AdFormat::Interstitial, ShowOutcome::FailToShow(9, "Scripted."));
    first->Show();
    network->AdvanceClock(0.0);
    EXPECT_EQ(recorder.seen(), Strings{"failed Scripted."});

    second->Show();
    third->Show();  // while the second is on screen
    network->AdvanceClock(0.0);
    EXPECT_EQ(recorder.seen().back(), "failed Another ad is showing.");
    // Lets the second ad run its 5 s and close, so that its next Show fails for having been shown
    // and not because an ad is on screen.
    network->AdvanceClock(5.0);
    second->Show();
    fourth->Destroy();
    fourth->Show();
    network->AdvanceClock(0.0);
    auto seen = recorder.seen();
    EXPECT_EQ(seen[seen.size() - 2], "failed The ad has already been shown.");
    EXPECT_EQ(seen.back(), "failed The ad was destroyed.");

    // The third ad never reached the screen, so its age is what refuses it here.
    network->AdvanceClock(network->config().adValiditySeconds);
    EXPECT_FALSE(third->CanShowAd());
    third->Show();
    network->AdvanceClock(0.0);
    EXPECT_EQ(recorder.seen().back(), "failed The ad has expired.");
}

TEST_F(AdNetworkTest, ABannerIsDrawnOnceLoadedAndShownAndPaysOncePerLoad) {
    auto banner = network->CreateBannerView("unit-b", AdSize::Banner(), AdPosition::Bottom);
    banner->OnBannerAdLoaded.Add([&] { recorder.Add("loaded"); });
    banner->OnBannerAdLoadFailed.Add([&](AdError e) { recorder.Add("failed " + e.message); });
    banner->OnAdImpressionRecorded.Add([&] { recorder.Add("impression"); });
    banner->OnAdPaid.Add([&](AdValue v) { recorder.Add("paid " + std::to_string(v.value)); });
    banner->OnAdClicked.Add([&] { recorder.Add("clicked"); });

    banner->LoadAd(AdRequest{});
    network->AdvanceClock(1.0);
    // Loading alone draws nothing and records no impression; both wait for Show.
    EXPECT_EQ(recorder.seen(), Strings{"loaded"});
    EXPECT_FALSE(network->bannerOnScreen());

    banner->Show();
    network->AdvanceClock(0.0);
    ASSERT_TRUE(network->bannerOnScreen());
    EXPECT_EQ(network->bannerOnScreen()->position, AdPosition::Bottom);
    glm::vec4 strip = AdLayout::BannerRect(*network->bannerOnScreen());
    // A bottom banner starts at y = 0, so y grows upwards. The strip's w is its height, and half
    // of it lies inside the banner while the middle of the screen does not.
    EXPECT_FLOAT_EQ(strip.y, 0.0f);
    EXPECT_TRUE(network->HandlePointerDown({0.5f, strip.w / 2}));
    EXPECT_FALSE(network->HandlePointerDown({0.5f, 0.5f}));
    // Hiding and showing again stays within the same load, so the list below still holds one
    // impression and one payment.
    banner->Hide();
    banner->Show();
    network->AdvanceClock(0.0);
    EXPECT_EQ(recorder.seen(), (Strings{"loaded", "impression", "paid 500", "clicked"}));

    banner->Destroy();
    // Checked without a clock step: Destroy takes the banner off the screen at once.
    EXPECT_FALSE(network->bannerOnScreen());
    // A banner's failure handler always receives an error, so the outcome that carries none is
    // reported as "No fill."
    network->ScriptLoad(AdFormat::Banner, LoadOutcome::NoAdNoError());
    auto other = network->CreateBannerView("unit-b", AdSize::Banner(), AdPosition::Bottom);
    other->OnBannerAdLoadFailed.Add([&](AdError e) { recorder.Add("failed " + e.message); });
    other->LoadAd(AdRequest{});
    network->AdvanceClock(1.0);
    EXPECT_EQ(recorder.seen().back(), "failed No fill.");
}

TEST_F(AdNetworkTest, InitialisationAppStateAndTheMainThreadExecutor) {
    network->SetRequestConfiguration({-1, {"SIMULATOR", "0123456789ABCDEF0123456789ABCDEF"}});
    EXPECT_EQ(network->GetRequestConfiguration().testDeviceIds.size(), 2u);
    network->Initialize([&](const InitializationStatus& s) {
        recorder.Add(s.complete ? "initialised" : "not initialised");
    });
    network->AppStateChanged.Add([&](AppState s) { recorder.Add(std::string(AppStateName(s))); });
    network->NotifyAppStateChanged(AppState::Background);
    network->NotifyAppStateChanged(AppState::Foreground);
    // Initialisation and both state changes arrive in the order they were made, in one zero step.
    network->AdvanceClock(0.0);
    EXPECT_TRUE(network->isInitialized());
    EXPECT_EQ(recorder.seen(), (Strings{"initialised", "Background", "Foreground"}));
    EXPECT_FALSE(recorder.anyOnMainThread());

    bool ran = false;
    network->ExecuteOnMainThread([&] { ran = true; });
    // The call only queues the work; it runs when the dispatcher is drained, here by the test
    // itself.
    EXPECT_FALSE(ran);
    dispatcher.Drain();
    EXPECT_TRUE(ran);
}

// The caller's shared pointer keeps the ad alive after the network is gone. Show and Destroy are
// then called only to prove that they return.
TEST_F(AdNetworkTest, AdsOutliveTheirNetwork) {
    auto ad = LoadRewarded();
    ASSERT_TRUE(ad);
    network.reset();
    EXPECT_FALSE(ad->CanShowAd());
    ad->Show([](const Reward&) {});
    ad->Destroy();
}

TEST(AdNetworkRealClockTest, LoadsAndShowsRunInRealTime) {
    MainThreadDispatcher dispatcher;
    AdNetworkConfig config;
    config.loadDelaySeconds = 0.02;
    config.interstitialSeconds = 0.05;
    AdNetwork network(dispatcher, config);
    // Guards loaded and closed, which handlers write on the network's thread while the test polls
    // them.
    std::mutex mutex;
    std::shared_ptr<InterstitialAd> loaded;
    bool closed = false;
    network.LoadInterstitialAd("unit-i", AdRequest{},
                               [&](std::shared_ptr<InterstitialAd> ad, std::optional<AdError>) {
                                   std::lock_guard lock(mutex);
                                   loaded = std::move(ad);
                               });
    // Polls a condition under the lock for up to 5 s and returns false on timeout. The inner block
    // releases the lock before sleeping, or the handlers would have little chance to set what is
    // awaited.
    auto until = [&](auto condition) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            {
                std::lock_guard lock(mutex);
                if (condition()) {
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    };
    ASSERT_TRUE(until([&] { return loaded != nullptr; }));
    std::shared_ptr<InterstitialAd> ad;
    {
        std::lock_guard lock(mutex);
        ad = loaded;
    }
    ad->OnAdFullScreenContentClosed.Add([&] {
        std::lock_guard lock(mutex);
        closed = true;
    });
    ad->Show();
    ASSERT_TRUE(until([&] { return closed; }));
    // The network must have let go of the ad by the time its closed handler is heard.
    EXPECT_FALSE(network.shownAd());
}

}  // namespace
}  // namespace orbitune::ads
