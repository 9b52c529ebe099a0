#pragma once

#include "platform/MainThreadDispatcher.h"
#include "platform/ads/AdEvent.h"
#include "platform/ads/AdScript.h"
#include "platform/ads/AdTypes.h"
#include "platform/ads/ShownAd.h"

#include <glm/vec2.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace orbitune::ads {

struct AdNetworkLink;
class AppOpenAd;
class BannerView;
class FullScreenAd;
class InterstitialAd;
class RewardedAd;
class RewardedInterstitialAd;

struct AdNetworkConfig {
    // How long a load takes, and the share of loads that fill (the rest fail with
    // "No fill.").
    double loadDelaySeconds = 1.0;
    double fillRate = 1.0;
    double initializationSeconds = 0.0;
    // How long each full-screen format plays.
    double interstitialSeconds = 5.0;
    double rewardedSeconds = 15.0;
    double rewardedInterstitialSeconds = 15.0;
    double appOpenSeconds = 5.0;
    // How long a loaded ad may be shown.
    double adValiditySeconds = 3600.0;
    double appOpenValiditySeconds = 4.0 * 3600.0;
    // Headless: an ad closes itself at its end. In a window it waits for the close button.
    bool closesByItself = true;
    // Tests: the network's clock moves only through AdvanceClock.
    bool manualClock = false;
    // 0: a random seed.
    std::uint32_t seed = 0;
    Reward reward{"coins", 10.0};
};

// One load the network was asked for.
struct AdLoadRecord {
    AdFormat format = AdFormat::Banner;
    std::string adUnitId;
    std::vector<std::string> keywords;
    std::optional<ScreenOrientation> orientation;
    double requestedAt = 0.0;  // network clock
    // Asked for ads that use no personal data (no consent where consent is required).
    bool nonPersonalized = false;
};

template <class Ad>
using AdLoadCallback = std::function<void(std::shared_ptr<Ad> ad, std::optional<AdError> error)>;

// The local ad network: stands in for a mobile advertising SDK. It runs its own thread,
// on which loads finish after a delay and every handler is called, as a real SDK calls
// its handlers off the game's main thread. Game code hands work back to the main thread
// itself (ExecuteOnMainThread is the network's main-thread executor).
//
// A shown full-screen ad is state the window draws (shownAd()) and the pointer closes
// (HandlePointerDown); only one is on screen at a time. Outcomes of loads, shows and paid
// values can be scripted per format; unscripted loads fill with the fill rate.
//
// Build it after the engine whose dispatcher it is given and destroy it before: its
// thread hands work to that dispatcher until it stops. Ad handles may outlive it.
class AdNetwork {
  public:
    explicit AdNetwork(MainThreadDispatcher& mainThread, AdNetworkConfig config = {});
    ~AdNetwork();
    AdNetwork(const AdNetwork&) = delete;
    AdNetwork& operator=(const AdNetwork&) = delete;

    const AdNetworkConfig& config() const { return _config; }

    // Set-up. Loads do not wait for the initialisation.
    void SetRequestConfiguration(RequestConfiguration configuration);
    RequestConfiguration GetRequestConfiguration() const;
    // `onComplete` runs on the network's thread.
    void Initialize(std::function<void(const InitializationStatus&)> onComplete);
    bool isInitialized() const;

    // The app went to the background or came back (the window lost or regained focus).
    // Any thread; AppStateChanged is raised on the network's thread.
    void NotifyAppStateChanged(AppState state);
    AdEvent<AppState> AppStateChanged;

    // Where requests learn whether the player allows personalised ads (the consent
    // service); called on any thread. Unset: allowed.
    void SetPersonalizationSource(std::function<bool()> personalizedAllowed);

    // Runs `work` on the game's main thread at its next frame.
    void ExecuteOnMainThread(std::function<void()> work);

    // Loads. The callback runs on the network's thread with the ad, or with an error, or
    // (a possible outcome) with neither.
    void LoadInterstitialAd(std::string adUnitId, const AdRequest& request,
                            AdLoadCallback<InterstitialAd> onLoaded);
    void LoadRewardedAd(std::string adUnitId, const AdRequest& request,
                        AdLoadCallback<RewardedAd> onLoaded);
    void LoadRewardedInterstitialAd(std::string adUnitId, const AdRequest& request,
                                    AdLoadCallback<RewardedInterstitialAd> onLoaded);
    void LoadAppOpenAd(std::string adUnitId, ScreenOrientation orientation,
                       const AdRequest& request, AdLoadCallback<AppOpenAd> onLoaded);
    std::shared_ptr<BannerView> CreateBannerView(std::string adUnitId, AdSize size,
                                                 AdPosition position);

    // What the window draws.
    std::optional<ShownAd> shownAd() const;
    std::optional<BannerOnScreen> bannerOnScreen() const;
    // Input. The close button closes a full-screen ad when enabled; a rewarded ad closed
    // before its end pays nothing. Any thread.
    void PressCloseButton();
    void ClickShownAd();
    void ClickBanner();
    // A press in viewport coordinates: true when an ad took it (a full-screen ad takes
    // every press, the banner those on its strip).
    bool HandlePointerDown(glm::vec2 viewportPosition);

    // Scripts: each call queues the outcome of the next unscripted load, show or paid
    // event of the format.
    void ScriptLoad(AdFormat format, LoadOutcome outcome, int times = 1);
    void ScriptShow(AdFormat format, ShowOutcome outcome, int times = 1);
    void ScriptPaid(AdFormat format, AdValue value, int times = 1);

    // The network's clock in seconds since it started.
    double Now() const;
    // Manual clock: moves the clock and returns once everything due by then has run.
    void AdvanceClock(double seconds);
    // Returns once nothing is due or running on the network's thread. Not on that thread.
    void WaitUntilIdle();

    std::vector<AdLoadRecord> loadRecords() const;
    int LoadCount(AdFormat format) const;

  private:
    friend class FullScreenAd;
    friend class BannerView;

    struct Showing {
        std::shared_ptr<FullScreenAd> ad;
        std::uint64_t id = 0;
        double startedAt = 0.0;
        double length = 0.0;
        bool rewardable = false;
        bool finished = false;
        bool rewardEarned = false;
        bool waitsForClose = false;
        std::function<void(const Reward&)> onReward;
    };
    using TaskKey = std::pair<double, std::uint64_t>;  // due time, order of posting

    // Called through an ad's link.
    void Show(std::shared_ptr<FullScreenAd> ad, std::function<void(const Reward&)> onReward);
    void LoadBanner(std::shared_ptr<BannerView> banner, const AdRequest& request);
    void BannerShown(std::shared_ptr<BannerView> banner);

    // Loads of the full-screen formats: records the request and, after the load delay,
    // calls `finish` on the network's thread with the outcome and the load time.
    void LoadFullScreen(AdFormat format, const std::string& adUnitId, const AdRequest& request,
                        std::optional<ScreenOrientation> orientation,
                        std::function<void(const LoadOutcome&, double loadedAt)> finish);
    template <class Ad, class Make>
    static void Deliver(const LoadOutcome& outcome, const AdLoadCallback<Ad>& onLoaded, Make make);

    void RunShow(const std::shared_ptr<FullScreenAd>& ad,
                 std::function<void(const Reward&)> onReward);
    std::optional<AdError> ShowRefusalLocked(const FullScreenAd& ad) const;
    void FinishShow(std::uint64_t showId);
    void CloseShow(std::uint64_t showId, bool force);
    void FinishBannerLoad(const std::shared_ptr<BannerView>& banner);
    void RecordBannerImpression(const std::shared_ptr<BannerView>& banner);
    std::shared_ptr<BannerView> BannerOnScreenLocked() const;

    LoadOutcome NextLoadOutcomeLocked(AdFormat format);
    ShowOutcome NextShowOutcomeLocked(AdFormat format);
    AdValue NextPaidValueLocked(AdFormat format);
    double LengthOf(AdFormat format) const;
    double ValidityOf(AdFormat format) const;
    void RecordLoadLocked(AdFormat format, const std::string& adUnitId, const AdRequest& request,
                          std::optional<ScreenOrientation> orientation);

    void Post(double delaySeconds, std::function<void()> work);
    void PostAtLocked(double due, std::function<void()> work);
    double NowLocked() const;
    double DueLimitLocked() const;
    bool IdleLocked() const;
    void Run();

    MainThreadDispatcher& _mainThread;
    const AdNetworkConfig _config;
    const std::shared_ptr<AdNetworkLink> _link;
    const std::chrono::steady_clock::time_point _epoch;

    mutable std::mutex _mutex;
    std::condition_variable _wake;
    mutable std::condition_variable _idle;
    std::map<TaskKey, std::function<void()>> _tasks;
    std::uint64_t _lastTask = 0;
    bool _running = false;
    bool _stopping = false;
    double _manualNow = 0.0;     // manual clock: the time now
    double _manualTarget = 0.0;  // manual clock: where AdvanceClock is taking it

    RequestConfiguration _requestConfiguration;
    bool _initialized = false;
    std::optional<Showing> _showing;
    std::uint64_t _lastShow = 0;
    std::vector<std::weak_ptr<BannerView>> _banners;
    std::map<AdFormat, std::deque<LoadOutcome>> _loadScripts;
    std::map<AdFormat, std::deque<ShowOutcome>> _showScripts;
    std::map<AdFormat, std::deque<AdValue>> _paidScripts;
    std::vector<AdLoadRecord> _loads;
    std::function<bool()> _personalization;
    std::mt19937 _random;

    std::thread _thread;  // last: starts once everything above is built
};

}  // namespace orbitune::ads
