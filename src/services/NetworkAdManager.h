#pragma once

#include "gameplay/RunAds.h"
#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Routine.h"
#include "platform/ads/AdTypes.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace orbitune {

class BannerAd;
class MainThreadRelay;
namespace ads {
class AdNetwork;
class AppOpenAd;
class BannerView;
class InterstitialAd;
class RewardedAd;
class RewardedInterstitialAd;
}  // namespace ads

// The one component through which the game uses the ad network (engine service
// ads::AdNetwork): a banner at the bottom of the screen, one interstitial and one rewarded
// video kept loaded, failed loads retried within a shared budget of 5 per 150 seconds,
// and the reward a caller asked for granted when a rewarded video pays out. It also offers
// a rewarded interstitial and an app-open ad, and forwards the revenue of every shown ad
// to analytics.
//
// The network calls its handlers on its own thread; every one of them is carried over to
// the main thread before it touches this manager or the game. Without a network no ad
// loads, and every show falls back as for an ad that is not ready.
class NetworkAdManager : public Component, public RunAds {
  public:
    using Clock = std::chrono::system_clock;

    static inline NetworkAdManager* Instance = nullptr;

    static constexpr std::chrono::hours APPOPEN_TIMEOUT{4};
    static constexpr int32_t MaxTryAmount = 5;
    static constexpr float TryResetSeconds = 150.0f;

    Clock::time_point appOpenExpireTime{};
    std::shared_ptr<ads::AppOpenAd> appOpenAd;
    std::shared_ptr<ads::BannerView> bannerView;
    std::shared_ptr<ads::InterstitialAd> interstitialAd;
    std::shared_ptr<ads::RewardedAd> rewardedAd;
    std::shared_ptr<ads::RewardedInterstitialAd> rewardedInterstitialAd;

    // Listeners are scene-set. OnAdLoadedEvent, OnAdFailedToShowEvent and
    // OnUserEarnedRewardEvent are not raised by this manager.
    Event<> OnAdLoadedEvent;
    Event<> OnAdFailedToLoadEvent;
    Event<> OnAdOpeningEvent;
    Event<> OnAdFailedToShowEvent;
    Event<> OnUserEarnedRewardEvent;
    Event<> OnAdClosedEvent;

    // Ad unit identifiers and the targeting keyword of every request: settings, read
    // before the first frame; the settings file is their only source.
    std::string RewardedAdID;
    std::string BannerAdID;
    std::string InterstitialAdID;
    std::string AppOpenAdId;
    std::string RewardedInterstitialAdID;
    std::string targetingKeyword;

    // The ball the ball shop asks a video for (reward index -2).
    int32_t currentBallRewardIndex = 0;
    // Reward index of the rewarded video most recently asked for by index.
    int32_t Reward_NO = 0;

    // The device's local clock (app-open expiry); tests move it.
    std::function<Clock::time_point()> localClock = [] { return Clock::now(); };

    void RequestBannerAd();
    void ShowBannerAd() override;
    void HideBannerAd() override;
    void DestroyBannerAd();

    // Waits `waitingTime` seconds of game time (0: the next frame), then loads a new
    // interstitial. Only one waits at a time; a second ends at once.
    Routine RequestAndLoadInterstitialAd(float waitingTime);
    // Shows the interstitial 2000 ms (real time) later.
    void ShowInterstitialAdWithDelay() override;
    void ShowInterstitialAd() override;
    void DestroyInterstitialAd();

    void RequestAndLoadRewardedAd();
    // Index: -1 the ball offered by the reward pop-up, -2 `currentBallRewardIndex`,
    // 0 continue the lost run, 1 fifty diamonds, 2 the game-over exit, p + 3 the song at
    // catalogue position p. Nothing is granted unless the video is watched to its end.
    void ShowRewardedAd(int rewardIndex);
    // The same, calling `callback` on the main thread at the payout.
    void ShowRewardedAd(std::function<void()> callback);
    // Grants the reward of Reward_NO; the argument is not consulted.
    void OnReward(int reward_Index);

    void RequestAndLoadRewardedInterstitialAd();
    void ShowRewardedInterstitialAd();

    bool IsAppOpenAdAvailable() const;
    void RequestAndLoadAppOpenAd(bool show);
    void ShowAppOpenAd();
    void DestroyAppOpenAd();
    // The network's app-state notice (nothing subscribes it: app-open ads go through
    // AppOpenAdController). Any thread: logs, then hands the show to the main thread.
    void OnAppStateChanged(ads::AppState state);

    // Retries spent from the shared budget since its last reset.
    int32_t tryAmount() const { return _tryAmount; }

    NetworkAdManager();
    ~NetworkAdManager() override;

    // The level editor's practice session shows no ad.
    static bool AdsHeld();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    void ReadAdUnits();
    static void PrintStatus(const std::string& message);
    static BannerAd* HouseBanner();
    ads::AdRequest CreateAdRequest() const;
    // Takes one retry from the budget; false when it is spent.
    bool SpendTry();
    Routine ResetTryIndex();
    Routine ShowInterstitialAfter(double milliseconds);

    void OnInterstitialLoaded(std::shared_ptr<ads::InterstitialAd> ad,
                              const std::optional<ads::AdError>& error);
    void OnRewardedLoaded(std::shared_ptr<ads::RewardedAd> ad,
                          const std::optional<ads::AdError>& error);
    void OnRewardedInterstitialLoaded(std::shared_ptr<ads::RewardedInterstitialAd> ad,
                                      const std::optional<ads::AdError>& error);
    void OnAppOpenLoaded(std::shared_ptr<ads::AppOpenAd> ad,
                         const std::optional<ads::AdError>& error, bool show);
    void AttachBannerHandlers(ads::BannerView& banner);
    void AttachInterstitialHandlers(ads::InterstitialAd& ad);
    void AttachRewardedHandlers(ads::RewardedAd& ad);
    void AttachRewardedInterstitialHandlers(ads::RewardedInterstitialAd& ad);
    void AttachAppOpenHandlers(ads::AppOpenAd& ad);
    void ShowRewardedWithPayout(std::function<void()> payout);
    void SendRevenue(const ads::AdValue& value, const char* itemType) const;

    void ContinueLostRun();
    void GrantFiftyDiamonds();
    void GrantOfferedBall();
    void GrantBall(int ball);
    void GrantSong(int rewardIndex);

    ads::AdNetwork* _network = nullptr;
    std::unique_ptr<MainThreadRelay> _relay;
    bool _isLoadingInterstitialAd = false;
    // The network banner failed to load and the house banner took its place.
    bool _houseBannerStandsIn = false;
    int32_t _tryAmount = 0;
};

}  // namespace orbitune
