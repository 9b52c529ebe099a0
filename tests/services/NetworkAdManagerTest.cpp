/*
 * Plays NetworkAdManager inside the gameplay scene against a scripted ad network: rewards, load
 * retries, house ads standing in, earnings, status lines and the age limit of app-open ads. A test
 * scripts the outcome of coming loads or shows, calls the manager, and runs frames until the
 * answer has come back from the network's thread. Effects are then read from the preferences, the
 * log, the network's load records and the stored analytics events. The network's clock is driven
 * by the scene's frames, so a rebuilt scene must have its clock attached again before time is run.
 */
#include "content/Loader.h"
#include "data/PrefKeys.h"
#include "gameplay/AudioManager.h"
#include "gameplay/GameManager.h"
#include "gameplay/Player.h"
#include "gameplay/SongManager.h"
#include "platform/AudioSource.h"
#include "platform/Log.h"
#include "platform/ads/AdNetwork.h"
#include "platform/ads/AppOpenAd.h"
#include "platform/ads/BannerView.h"
#include "platform/ads/InterstitialAd.h"
#include "platform/ads/RewardedAd.h"
#include "platform/ads/RewardedInterstitialAd.h"
#include "platform/ui/Button.h"
#include "services/AdManager.h"
#include "services/BannerAd.h"
#include "services/InterstitialAd.h"
#include "services/NetworkAdManager.h"
#include "support/GameplayFixture.h"
#include "ui/RewardPanel.h"
#include "ui/UIManager.h"
#include "ui/ViewController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace orbitune;
using namespace orbitune::testing;

namespace {

using ads::AdFormat;
using ads::LoadOutcome;
using ads::ShowOutcome;
using Strings = std::vector<std::string>;

// The game scene with the ad network's clock moved with every frame, so the network's
// seconds are the game's. The network calls back on its own thread.
class NetworkAdManagerTest : public GameplayFixture {
  protected:
    // The base class builds the scene first; the clock's ticker needs its backend.
    void SetUp() override {
        GameplayFixture::SetUp();
        AttachNetworkClock();
    }
    // Rebuild puts a new scene with a new backend in place, and the ticker went with the old one.
    // Tests that replace the scene through this helper cannot forget the clock.
    GameplayScene& RebuildWith(GameplaySceneOptions options) {
        Rebuild(std::move(options));
        AttachNetworkClock();
        return *scene;
    }
    void AttachNetworkClock() {
        // The ticker captures the scene it is registered in rather than the fixture, so it never
        // moves the clock of a later scene.
        GameplayScene* s = scene.get();
        s->backend.AddTicker([s](double dt) { s->adNetwork.AdvanceClock(dt); });
    }

    NetworkAdManager& manager() { return *scene->ads; }
    ads::AdNetwork& network() { return scene->adNetwork; }
    // The network answers on its own thread: waits are bounded by real time.
    bool RunUntil(const std::function<bool()>& condition) {
        return scene->backend.RunUntilWithin(condition, std::chrono::seconds(120));
    }
    void RunSeconds(double seconds) {
        // Adding 0.5 rounds to the nearest frame: 3 s at 1/60 s gives 180 frames even if the
        // division comes out slightly below 180.
        scene->RunFrames(static_cast<int>(seconds / scene->backend.frameSeconds() + 0.5));
    }
    double GameTime() { return scene->engine.time().time(); }
    // The play screen's free-diamonds button, pressable at the start.
    Button* FreeDiamondsButton() {
        Button* button = scene->ui->Free_Diamonds_Button;
        // EXPECT does not stop the test, so the result may be null and callers assert on it before
        // use.
        EXPECT_TRUE(button && button->interactable);
        return button;
    }
    int Diamonds() { return scene->prefs.GetInt("Diamond"); }

    // Waits for a rewarded ad that can be shown (after a close the old handle stays
    // until the next one has loaded).
    void WaitForRewardedAd() {
        ASSERT_TRUE(
            RunUntil([&] { return manager().rewardedAd && manager().rewardedAd->CanShowAd(); }));
    }
    // Shows the rewarded ad for `index` and waits for it to close.
    void WatchRewarded(int index, LogCapture& log) {
        // The capture must not yet hold "Rewarded ad closed.", or the wait ends before this ad has
        // finished. A second show under the same capture needs its own condition.
        WaitForRewardedAd();
        manager().ShowRewardedAd(index);
        ASSERT_TRUE(RunUntil([&] { return log.Contains("Rewarded ad closed."); }));
    }
    // The request times are on the network's clock. It advances by the same steps as the game's,
    // so the tests may compare them with GameTime.
    std::vector<double> LoadTimes(AdFormat format) {
        std::vector<double> times;
        for (const auto& record : network().loadRecords()) {
            if (record.format == format) {
                times.push_back(record.requestedAt);
            }
        }
        return times;
    }
    // Keeps the stored order, which the earnings test relies on when it compares whole lists.
    std::vector<analytics::AnalyticsEvent> Business() {
        std::vector<analytics::AnalyticsEvent> found;
        for (auto& event : scene->analyticsClient.StoredEvents()) {
            if (event.kind == analytics::EventKind::Business) {
                found.push_back(event);
            }
        }
        return found;
    }
};

// The payout is fixed by the index, not by the ad: 30 + 50 = 80, although the network reports a
// reward of 10. The button is switched off along with the payout.
TEST_F(NetworkAdManagerTest, AWatchedVideoForIndexOnePaysFiftyDiamondsOnce) {
    Button* button = FreeDiamondsButton();
    ASSERT_NE(button, nullptr);
    LogCapture log;
    scene->prefs.SetInt("Diamond", 30);
    WatchRewarded(1, log);
    EXPECT_EQ(Diamonds(), 80);
    EXPECT_FALSE(button->interactable);
    EXPECT_TRUE(log.Contains("Rewarded ad granted a reward: 10"));
    // Three more seconds for a second payout to show itself and for the reload that follows the
    // close.
    RunSeconds(3.0);
    EXPECT_EQ(Diamonds(), 80);
    // The next video is loaded without spending the retry budget.
    EXPECT_EQ(network().LoadCount(AdFormat::Rewarded), 2);
    // The two loads are the one at start and the one after the close; neither counts as a try.
    EXPECT_EQ(manager().tryAmount(), 0);
}

TEST_F(NetworkAdManagerTest, ClosingTheVideoBeforeThePayoutGrantsNothingAndStillReloads) {
    Button* button = FreeDiamondsButton();
    ASSERT_NE(button, nullptr);
    LogCapture log;
    scene->prefs.SetInt("Diamond", 30);
    network().ScriptShow(AdFormat::Rewarded, ShowOutcome::CloseBeforePayout());
    WaitForRewardedAd();
    // Keeps the shown ad's handle, so the check below can tell a newly loaded ad from the closed
    // one.
    auto watched = manager().rewardedAd;
    manager().ShowRewardedAd(1);
    ASSERT_TRUE(RunUntil([&] { return log.Contains("Rewarded ad closed."); }));
    // Time for the replacement to load. The diamonds are checked after it, so a late grant would
    // be caught too.
    RunSeconds(3.0);
    EXPECT_EQ(Diamonds(), 30);
    EXPECT_TRUE(button->interactable);
    EXPECT_FALSE(log.ContainsPrefix("Rewarded ad granted a reward: "));
    EXPECT_EQ(network().LoadCount(AdFormat::Rewarded), 2);
    ASSERT_TRUE(manager().rewardedAd);
    EXPECT_NE(manager().rewardedAd, watched);
    EXPECT_TRUE(manager().rewardedAd->CanShowAd());
}

// Reward index p + 3 unlocks the song at catalogue position p, makes it the current song
// and, once the grant is done, loads it; an index that names no song grants nothing.
TEST_F(NetworkAdManagerTest, SongUnlocksByRewardIndex) {
    GameplaySceneOptions options;
    // Three songs, of which the middle one is never unlocked; the end of the test checks that it
    // stayed locked.
    for (const char* name : {"First", "Second", "Third"}) {
        options.levels.push_back(GameplayScene::Level(name, 0.5f, {GameplayScene::DiskRecord(1)}));
    }
    RebuildWith(std::move(options));
    ASSERT_TRUE(scene->loader->isloaded);  // the start-up load is not part of this test
    for (int position : {0, 2}) {
        LogCapture log;
        // Position 1 is current before each round, so a grant for 0 or for 2 has to change the
        // value.
        scene->prefs.SetInt("Music", 1);
        WaitForRewardedAd();
        // Index 3 is position 0 and index 5 is position 2.
        manager().ShowRewardedAd(position + 3);
        const std::string owned =
            PrefKeys::SongOwned(scene->catalogue->allLevelData[position].Name);
        // Waits for the ownership entry, not for the close, in order to stop on the very frame of
        // the grant.
        ASSERT_TRUE(RunUntil([&] { return scene->prefs.GetInt(owned) == 1; }));
        EXPECT_EQ(scene->prefs.GetInt("Music"), position);
        EXPECT_TRUE(scene->sounds->SlotSource(AudioManager::ButtonClickSlot)->isPlaying());
        // Loading must not start within the grant itself; the single frame that follows is where
        // it is expected.
        EXPECT_FALSE(log.Contains("Loading Music."));
        scene->RunFrame();
        EXPECT_TRUE(log.Contains("Loading Music."));
        ASSERT_TRUE(RunUntil([&] { return log.Contains("Rewarded ad closed."); }));
    }
    LogCapture log;
    // Index 6 would be position 3, one past the last of three songs. The current song therefore
    // stays at 2, from the last valid grant.
    WatchRewarded(3 + 3, log);
    EXPECT_TRUE(log.Contains("Reward index 6 names no song; nothing is granted"));
    EXPECT_FALSE(scene->prefs.HasKey(PrefKeys::SongOwned("Second")));
    EXPECT_EQ(scene->prefs.GetInt("Music"), 2);
}

TEST_F(NetworkAdManagerTest, TheOfferedBallIsGrantedAndItsPopUpClosed) {
    auto* panel = scene->layout.Find("FreeRewardPopUp")->GetComponent<RewardPanel>();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->mainPanel, nullptr);
    panel->ShowPanel();
    panel->mainPanel->SetActive(true);
    // Set after ShowPanel, so nothing done there can replace the key that the grant will read.
    panel->currentSelectedObject = "7";
    LogCapture log;
    // Index -1 stands for the ball offered in the pop-up. Its key is used twice: "7" is the name
    // of the ownership entry, and the number 7 becomes the current ball.
    WatchRewarded(-1, log);
    EXPECT_EQ(scene->prefs.GetInt("7"), 1);
    EXPECT_EQ(scene->prefs.GetInt("CurrentBall"), 7);
    // The offer names the ball won and stays until the player closes it.
    ASSERT_NE(panel->titleText, nullptr);
    const RewardObject* seven = nullptr;
    // Looks the record up by key, because the title is built from the ball's data and not from the
    // key.
    for (const RewardObject& ball : panel->rewardObjects) {
        seven = ball.rewardKey == "7" ? &ball : seven;
    }
    ASSERT_NE(seven, nullptr);
    EXPECT_EQ(panel->titleText->text, RewardPanel::BallName(*seven) + " IS YOURS!");
    EXPECT_TRUE(panel->mainPanel->activeSelf());
    EXPECT_FALSE(panel->collectRewardButton->gameObject().activeSelf());
    EXPECT_TRUE(panel->closeButton->gameObject().activeSelf());
    panel->closeButton->onClick.Invoke();
    EXPECT_FALSE(panel->mainPanel->activeSelf());
    panel->ShowPanel();
    EXPECT_EQ(panel->titleText->text, "FREE BALL!") << "the next offer is an offer again";
    EXPECT_TRUE(panel->collectRewardButton->gameObject().activeSelf());

    // A key that is no ball grants nothing but still closes the pop-up.
    panel->mainPanel->SetActive(true);
    panel->currentSelectedObject = "seven";
    // WatchRewarded would return at once here, since the capture already holds the first ad's
    // close. The pop-up going away is the sign to wait for instead.
    WaitForRewardedAd();
    manager().ShowRewardedAd(-1);
    ASSERT_TRUE(RunUntil([&] { return !panel->mainPanel->activeSelf(); }));
    EXPECT_TRUE(
        log.Contains("Reward for the offered ball, but its key \"seven\" is not a ball index"));
    // Still the ball from the first grant; a bad key must not reset the choice.
    EXPECT_EQ(scene->prefs.GetInt("CurrentBall"), 7);
}

// Index -2 takes the ball from currentBallRewardIndex, so that field has to be set before the ad
// is shown. The grant also swaps the visible skin, from 0 to 2.
TEST_F(NetworkAdManagerTest, TheShopBallIsGrantedUnderItsIndex) {
    LogCapture log;
    manager().currentBallRewardIndex = 2;
    WatchRewarded(-2, log);
    EXPECT_EQ(scene->prefs.GetInt("2"), 1);
    EXPECT_EQ(scene->prefs.GetInt("CurrentBall"), 2);
    EXPECT_TRUE(scene->skins[2]->gameObject().activeSelf());
    EXPECT_FALSE(scene->skins[0]->gameObject().activeSelf());
}

TEST_F(NetworkAdManagerTest, TheCallbackFormCallsBackOnceOnTheMainThread) {
    LogCapture log;
    WaitForRewardedAd();
    // Index 1 would pay 50 diamonds. Leaving it set shows that the callback form pays nothing
    // itself and does not touch the stored index.
    manager().Reward_NO = 1;
    int calls = 0;
    bool onMainThread = false;
    const auto mainThread = std::this_thread::get_id();
    manager().ShowRewardedAd([&] {
        ++calls;
        // The network reports on its own thread, so equal ids mean that the manager passed the
        // call on to the main loop.
        onMainThread = std::this_thread::get_id() == mainThread;
    });
    ASSERT_TRUE(RunUntil([&] { return log.Contains("Rewarded ad closed."); }));
    RunSeconds(1.0);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(onMainThread);
    EXPECT_EQ(manager().Reward_NO, 1);
    EXPECT_EQ(Diamonds(), 0);
}

// The two scripted outcomes are used in order: the first load fails with an error, and its retry
// returns neither an ad nor an error. Both spend a try, which makes 2, and the show without an ad
// spends the third.
TEST_F(NetworkAdManagerTest, WithoutAVideoNothingIsShownAndALoadIsAskedFor) {
    network().ScriptLoad(AdFormat::Rewarded, LoadOutcome::Fail(3, "No fill."));
    network().ScriptLoad(AdFormat::Rewarded, LoadOutcome::NoAdNoError());
    LogCapture log;
    // This line, without an error text, belongs to the second outcome, so both failures are in
    // once it appears.
    ASSERT_TRUE(RunUntil([&] { return log.Contains("Rewarded ad failed to load."); }));
    EXPECT_TRUE(log.Contains("Rewarded ad failed to load with error: No fill."));
    EXPECT_EQ(manager().tryAmount(), 2);
    // Makes sure that no handle is left, so the show below finds nothing ready.
    manager().rewardedAd.reset();
    manager().ShowRewardedAd(1);
    EXPECT_TRUE(log.Contains("Rewarded ad is not ready yet."));
    EXPECT_EQ(manager().tryAmount(), 3);
    EXPECT_EQ(manager().Reward_NO, 1);
}

// The continue grant puts the lost run back: on the frame it arrives every step but the
// screen switch is done; the switch follows on the next frame, and the song resumes.
TEST_F(NetworkAdManagerTest, TheContinueGrantResumesTheRunAndSwitchesTheScreenLast) {
    // Disks at 1 to 8 s with the ball parked in their obstacles: the run is certain to be lost,
    // and disks are still to come when it is.
    std::vector<NewDiskData> disks;
    for (int i = 0; i < 8; ++i) {
        disks.push_back(GameplayScene::DiskRecord(1.0f + static_cast<float>(i)));
    }
    // This form of Rebuild does not go through RebuildWith, so the clock is attached by hand.
    Rebuild(0.5f, disks, 10);
    AttachNetworkClock();
    ASSERT_TRUE(scene->LoadLevel(30.0));
    scene->SetBallRingAngle(100.0f);  // in every disk's obstacle
    scene->StartRun();
    manager().ShowBannerAd();
    GameManager& game = *scene->game;
    ASSERT_TRUE(RunUntil([&] { return game.isgameover(); }));
    // The song position stored at the game over; the resumed clock is compared with it at the end.
    const double saved = scene->songManager->AudioSourceTime;
    ASSERT_TRUE(RunUntil([&] { return manager().rewardedAd != nullptr; }));
    // The interstitial of the game over has played; the player asks for the video.
    ASSERT_TRUE(RunUntil([&] { return !network().shownAd(); }));
    // The grant has to arrive while the countdown is still running, so this guards the set-up
    // rather than the manager.
    ASSERT_TRUE(game.iscountdownOn());
    EXPECT_FALSE(manager().bannerView->isShown());

    // Index 0 asks for the continue.
    manager().ShowRewardedAd(0);
    // The flag is set by the grant and cleared when the song resumes, so this wait stops on the
    // frame between the two.
    ASSERT_TRUE(RunUntil([&] { return game.isRecoveringFromGameOver(); }));
    EXPECT_EQ(game.health, GameManager::MaxHealth);
    EXPECT_FALSE(game.isgameover());
    EXPECT_FALSE(game.iscountdownOn());
    EXPECT_TRUE(manager().bannerView->isShown());
    EXPECT_TRUE(scene->player->enabled());
    // The old disks are cleared; otherwise the ball would resume inside the obstacle that ended
    // the run.
    EXPECT_EQ(scene->ActiveDisks(), 0);
    EXPECT_EQ(scene->view->currentScreen(), Screen::GameOverScreen);

    scene->RunFrame();
    EXPECT_EQ(scene->view->currentScreen(), Screen::GamePlayScreen);
    // Pins the number behind the screen's name as well, so reordering the enum fails here.
    EXPECT_EQ(static_cast<int>(scene->view->currentScreen()), 2);
    EXPECT_FALSE(game.isRecoveringFromGameOver());  // the song has resumed
    EXPECT_NEAR(scene->clock(), saved, 0.05);
}

// Every failed load within the budget is retried 2 s after the failure: six failures in a
// row are the first load and five retries. After the reset a show without a ready ad asks
// for a load 5 s later.
TEST_F(NetworkAdManagerTest, FailedInterstitialLoadsSpendTheBudgetThenWaitForTheReset) {
    GameplaySceneOptions options;
    // Coarse frames make the 100 s below 2000 frames instead of 6000. The tolerance of 0.051 is
    // one such frame and a little rounding.
    options.frameSeconds = 0.05;
    options.levels.push_back(GameplayScene::Level("Song", 0.5f, {GameplayScene::DiskRecord(1)}));
    RebuildWith(std::move(options));
    network().ScriptLoad(AdFormat::Interstitial, LoadOutcome::Fail(2, "Network error."), 6);
    LogCapture log;
    // Six loads 3 s apart are over 15 s after the first, so the rest of the time shows that no
    // seventh follows.
    RunSeconds(100.0);

    std::vector<double> loads = LoadTimes(AdFormat::Interstitial);
    ASSERT_EQ(loads.size(), 6u);
    for (size_t i = 1; i < loads.size(); ++i) {
        // A failure arrives 1 s after its load; the retry waits 2 s.
        EXPECT_NEAR(loads[i] - loads[i - 1], 3.0, 0.051) << i;
    }
    EXPECT_EQ(log.Count("Interstitial ad failed to load with error: Network error."), 6);
    EXPECT_EQ(log.Count("Requesting Interstitial ad."), 6);
    EXPECT_EQ(manager().tryAmount(), NetworkAdManager::MaxTryAmount);
    // With the budget spent, a show without an ad logs that none is ready but asks for no load.
    manager().ShowInterstitialAd();
    EXPECT_EQ(LoadTimes(AdFormat::Interstitial).size(), 6u);

    // The manager clears the count by itself at 150 s of game time; nothing in the test triggers
    // it.
    ASSERT_TRUE(RunUntil([&] { return log.Contains("Resetting Try Index."); }));
    EXPECT_NEAR(GameTime(), 150.0, 0.051);
    EXPECT_EQ(manager().tryAmount(), 0);
    const double asked = GameTime();
    manager().ShowInterstitialAd();
    // One of the two lines is from the show before the reset.
    EXPECT_EQ(log.Count("Interstitial ad is not ready yet."), 2);
    EXPECT_EQ(manager().tryAmount(), 1);
    // Six seconds cover the 5 s wait and leave the load time to finish, so the loaded line can be
    // checked as well.
    RunSeconds(6.0);
    loads = LoadTimes(AdFormat::Interstitial);
    ASSERT_EQ(loads.size(), 7u);
    EXPECT_NEAR(loads.back() - asked, 5.0, 0.051);
    EXPECT_TRUE(log.Contains("Interstitial ad loaded."));
}

// The first request falls due at 3 s and the second, made at 1 s, at 4 s. The run lasts 5 s, past
// both, and must hold one load only.
TEST_F(NetworkAdManagerTest, TwoRequestsWithinTheWaitIssueOneLoad) {
    ASSERT_TRUE(RunUntil([&] { return manager().interstitialAd != nullptr; }));
    LogCapture log;
    // The load made at start is already on record, so only the difference counts.
    const size_t before = LoadTimes(AdFormat::Interstitial).size();
    // The argument is the wait in seconds before the load is issued.
    manager().StartCoroutine(manager().RequestAndLoadInterstitialAd(3.0f));
    RunSeconds(1.0);
    manager().StartCoroutine(manager().RequestAndLoadInterstitialAd(3.0f));
    RunSeconds(4.0);
    EXPECT_EQ(LoadTimes(AdFormat::Interstitial).size(), before + 1);
    EXPECT_EQ(log.Count("Requesting Interstitial ad."), 1);
}

// The scene's house ads, or a holder of bare ones when the scene was built without them.
AdManager* HouseAds(Engine& engine) {
    // The instance is shared by the whole process, so an existing holder is used before a new one
    // is made.
    if (!AdManager::instance) {
        GameObject* house = engine.scene().CreateObject("HouseAds");
        auto* holder = house->AddComponent<AdManager>();
        holder->interstitialAd = house->AddComponent<InterstitialAd>();
        holder->bannerAd = house->AddComponent<BannerAd>();
    }
    // Read again after the set-up: a new AdManager is expected to have entered itself here.
    return AdManager::instance;
}

TEST_F(NetworkAdManagerTest, WithoutItsOwnInterstitialTheHouseAdStandsIn) {
    AdManager* holder = HouseAds(scene->engine);
    // Skips the house ad's own 20 s wait before it counts as ready.
    holder->interstitialAd->SetAdReady();
    ASSERT_TRUE(RunUntil([&] { return manager().interstitialAd != nullptr; }));
    // Dropping the loaded ad leaves the manager with none, which is what sends it to the house ad.
    manager().DestroyInterstitialAd();
    const double asked = GameTime();
    manager().ShowInterstitialAd();
    EXPECT_EQ(holder->interstitialAd->shownCount(), 1);
    EXPECT_EQ(holder->interstitialAd->lastShownPhase(), 0);
    EXPECT_FALSE(network().shownAd());
    // The house ad holds the game until it is closed.
    EXPECT_EQ(scene->engine.time().timeScale(), 0.0f);
    // Closed before any frame is run, so the wait is measured with the game's clock moving again.
    holder->interstitialAd->CloseInterstitialAd();
    RunSeconds(5.5);
    EXPECT_NEAR(LoadTimes(AdFormat::Interstitial).back() - asked, 5.0, 1.0 / 60 + 1e-9);
}

TEST_F(NetworkAdManagerTest, AFailedBannerSwitchesTheHouseBannerOn) {
    AdManager* holder = HouseAds(scene->engine);
    network().ScriptLoad(AdFormat::Banner, LoadOutcome::Fail(3, "No inventory."));
    int failures = 0;
    manager().OnAdFailedToLoadEvent.AddListener([&] { ++failures; });
    LogCapture log;
    ASSERT_TRUE(RunUntil(
        [&] { return log.Contains("Banner ad failed to load with error: No inventory."); }));
    EXPECT_TRUE(holder->bannerAd->isOn());
    EXPECT_EQ(failures, 1);
    // Well past the 2 s after which a failed interstitial would be requested again.
    RunSeconds(5.0);
    EXPECT_EQ(network().LoadCount(AdFormat::Banner), 1);  // not retried
}

// What a shown ad earns reaches analytics with the ad's item type and precision name.
TEST_F(NetworkAdManagerTest, PaidEventsGoToAnalytics) {
    LogCapture log;
    network().ScriptPaid(AdFormat::Banner, {700, "USD", ads::AdPrecision::Estimated});
    network().ScriptPaid(AdFormat::Interstitial, {250, "USD", ads::AdPrecision::Precise});
    // Only the low 32 bits of the value are sent: 4294967305 arrives as 9 in the expected list.
    network().ScriptPaid(AdFormat::Rewarded,
                         {(int64_t{1} << 32) + 9, "USD", ads::AdPrecision::PublisherProvided});
    network().ScriptPaid(AdFormat::AppOpen, {4000, "EUR", ads::AdPrecision::Estimated});
    ASSERT_TRUE(RunUntil([&] { return manager().interstitialAd && manager().rewardedAd; }));
    manager().ShowBannerAd();
    // Lets the banner's earning be recorded before the interstitial opens. Each later ad is closed
    // before the next is shown, so the list has a fixed order.
    RunSeconds(0.1);
    manager().ShowInterstitialAd();
    ASSERT_TRUE(RunUntil([&] { return log.Contains("Interstitial ad closed."); }));
    manager().ShowRewardedAd(1);
    ASSERT_TRUE(RunUntil([&] { return log.Contains("Rewarded ad closed."); }));
    // With true the ad is shown as soon as it has loaded, so there is no separate show call.
    manager().RequestAndLoadAppOpenAd(true);
    ASSERT_TRUE(RunUntil([&] { return log.Contains("App open ad closed."); }));

    EXPECT_TRUE(
        log.Contains("Sending Business event with data amount : 250 and itemType : "
                     "INTERSTITIAL_AD with precision of Precise"));
    Strings sent;
    for (const auto& event : Business()) {
        sent.push_back(event.ToJsonText(false, false));
    }
    // The precision appears in the log line only, not in the event. App-open ads use their own
    // item type and an empty cart type.
    EXPECT_EQ(
        sent,
        (Strings{
            R"({"kind":"business","currency":"USD","amount":700,"itemType":"ADS","itemId":"BANNER_AD","cartType":"AD"})",
            R"({"kind":"business","currency":"USD","amount":250,"itemType":"ADS","itemId":"INTERSTITIAL_AD","cartType":"AD"})",
            R"({"kind":"business","currency":"USD","amount":9,"itemType":"ADS","itemId":"REWARDED_AD","cartType":"AD"})",
            R"({"kind":"business","currency":"EUR","amount":4000,"itemType":"AD","itemId":"AD_APPOPEN","cartType":""})",
        }));
}

// Each format writes its lines of the status table as it goes.
TEST_F(NetworkAdManagerTest, EveryFormatLogsItsStatusLines) {
    LogCapture log;
    ASSERT_TRUE(RunUntil([&] { return manager().interstitialAd && manager().rewardedAd; }));
    EXPECT_TRUE(log.Contains("Requesting Banner ad."));
    EXPECT_TRUE(log.Contains("Banner ad loaded."));
    EXPECT_TRUE(log.Contains("Interstitial ad loaded."));
    EXPECT_TRUE(log.Contains("Rewarded ad loaded."));

    // The ads' lines; the content feeds, read on the HTTP client's own thread, log theirs
    // whenever they arrive.
    auto linesAfter = [&](size_t from) {
        Strings lines = log.Lines();
        Strings ads;
        for (auto line = lines.begin() + static_cast<long>(from); line != lines.end(); ++line) {
            if (!line->starts_with("All Song Particle Data is ") &&
                !line->starts_with("json data is ")) {
                ads.push_back(*line);
            }
        }
        return ads;
    };
    // The number of lines so far; everything after it belongs to the step that follows.
    size_t mark = log.Lines().size();
    manager().ShowInterstitialAd();
    // The click counts only on an ad that is on screen, so the opening gets a few frames first.
    RunSeconds(0.1);
    network().ClickShownAd();
    ASSERT_TRUE(RunUntil([&] { return log.Contains("Interstitial ad closed."); }));
    // The whole list is compared, which fixes the order and also rules out extra lines.
    EXPECT_EQ(linesAfter(mark),
              (Strings{"Interstitial ad opening.", "Interstitial ad recorded an impression.",
                       "Sending Business event with data amount : 5000 and itemType : "
                       "INTERSTITIAL_AD with precision of Estimated",
                       "Interstitial ad recorded a click.", "Interstitial ad closed.",
                       "Requesting Interstitial ad."}));

    // Waits for the replacement asked for at the close, so its loaded line falls before the next
    // mark and an ad is there for the last step.
    ASSERT_TRUE(RunUntil([&] { return manager().interstitialAd->CanShowAd(); }));
    mark = log.Lines().size();
    manager().RequestAndLoadRewardedInterstitialAd();
    ASSERT_TRUE(RunUntil([&] { return manager().rewardedInterstitialAd != nullptr; }));
    manager().ShowRewardedInterstitialAd();
    ASSERT_TRUE(RunUntil([&] { return log.Contains("Rewarded interstitial ad closed."); }));
    // This format writes its earning to the log itself; no "Sending Business event" line appears
    // between the impression and the reward.
    EXPECT_EQ(
        linesAfter(mark),
        (Strings{
            "Requesting Rewarded Interstitial ad.", "Rewarded interstitial ad loaded.",
            "Rewarded interstitial ad opening.", "Rewarded interstitial ad recorded an impression.",
            "Rewarded interstitial ad received a paid event. (currency: USD, value: "
            "9000",
            "Rewarded interstitial granded a reward: 10", "Rewarded interstitial ad closed."}));
    EXPECT_EQ(network().LoadCount(AdFormat::RewardedInterstitial), 1);  // no reload

    network().ScriptShow(AdFormat::Rewarded, ShowOutcome::FailToShow(7, "Not now."));
    network().ScriptShow(AdFormat::Interstitial, ShowOutcome::FailToShow(7, "Not now."));
    mark = log.Lines().size();
    manager().ShowRewardedAd(1);
    manager().ShowInterstitialAd();
    RunSeconds(0.1);
    // A failed show requests a new ad straight away for both formats. The rewarded ad was shown
    // first, so its pair of lines comes first.
    EXPECT_EQ(linesAfter(mark),
              (Strings{"Rewarded ad failed to show with error: Not now.", "Requesting Rewarded ad.",
                       "Interstitial ad failed to show with error: Not now.",
                       "Requesting Interstitial ad."}));
}

TEST_F(NetworkAdManagerTest, AnAppOpenAdOlderThanFourHoursIsNotShown) {
    LogCapture log;
    auto now = NetworkAdManager::Clock::now();
    // The manager reads the test's variable through this function, so an ad can age by hours
    // without running any frames.
    manager().localClock = [&] { return now; };
    // With false the ad is only loaded; it waits for the app to return to the foreground.
    manager().RequestAndLoadAppOpenAd(false);
    ASSERT_TRUE(RunUntil([&] { return manager().appOpenAd != nullptr; }));
    EXPECT_TRUE(log.Contains("App Open ad loaded. Please background the app and return."));
    EXPECT_TRUE(manager().IsAppOpenAdAvailable());

    // An age of exactly the limit already counts as too old, which is why going back one second is
    // enough to make the same ad available again.
    now += NetworkAdManager::APPOPEN_TIMEOUT;
    EXPECT_FALSE(manager().IsAppOpenAdAvailable());
    // Returning to the foreground is what shows an app-open ad, so the expired one gets its chance
    // here.
    manager().OnAppStateChanged(ads::AppState::Foreground);
    RunSeconds(0.5);
    EXPECT_FALSE(network().shownAd());
    EXPECT_FALSE(log.Contains("App open ad opened."));

    now -= std::chrono::seconds(1);
    manager().OnAppStateChanged(ads::AppState::Foreground);
    RunSeconds(0.1);
    EXPECT_TRUE(log.Contains("App State is Foreground"));
    EXPECT_TRUE(log.Contains("App open ad opened."));
}

}  // namespace
