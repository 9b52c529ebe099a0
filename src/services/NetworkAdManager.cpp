/*
 * Requests ads from the network, shows them on demand and carries out the reward a watched video
 * was asked for. For the full-screen formats a request method starts a load, the answer comes back
 * through the relay to a matching loaded method, and that method stores the handle and attaches
 * the handlers; the banner gets its view and handlers before it loads. Closing an interstitial,
 * rewarded or app-open ad requests the next one, so those formats run in a loop. Awake has to come
 * first, since each load uses the relay and the ad unit ids set there. The interstitial and
 * rewarded paths share one retry counter, which a coroutine begun in Start clears.
 */
#include "services/NetworkAdManager.h"

#include "content/Loader.h"
#include "content/SongsDataUpdater.h"
#include "data/PrefKeys.h"
#include "data/SettingKeys.h"
#include "gameplay/AudioManager.h"
#include "gameplay/GameManager.h"
#include "gameplay/Plateform.h"
#include "gameplay/Player.h"
#include "gameplay/Run.h"
#include "gameplay/RunHud.h"
#include "gameplay/SongManager.h"
#include "platform/Engine.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/ParticleSystem.h"
#include "platform/Settings.h"
#include "platform/SingleInstance.h"
#include "platform/ads/AdNetwork.h"
#include "platform/ads/AppOpenAd.h"
#include "platform/ads/BannerView.h"
#include "platform/ads/InterstitialAd.h"
#include "platform/ads/RewardedAd.h"
#include "platform/ads/RewardedInterstitialAd.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/io/PlayerPrefs.h"
#include "platform/ui/Button.h"
#include "services/AdManager.h"
#include "services/AdRewardTargets.h"
#include "services/AnalyticsController.h"
#include "services/BannerAd.h"
#include "services/InterstitialAd.h"
#include "services/MainThreadRelay.h"

#include <fmt/format.h>

#include <charconv>

namespace orbitune {

namespace {

// OnReward names the values from -2 to 2 and passes everything else to GrantSong, so a new fixed
// reward needs its own case there. A stray value such as -3 becomes position -6 in GrantSong and
// is refused.
constexpr int ContinueReward = 0;
constexpr int DiamondsReward = 1;
constexpr int GameOverExitReward = 2;
constexpr int OfferedBallReward = -1;
constexpr int ShopBallReward = -2;
constexpr int FirstSongReward = 3;
constexpr int RewardDiamonds = 50;
constexpr int ButtonSoundSlot = 1;
// The three waits below are seconds handed to RequestAndLoadInterstitialAd, while
// ShowDelayMilliseconds is in milliseconds and counts real time.
constexpr float FailedLoadRetrySeconds = 2.0f;
constexpr float ReloadAfterCloseSeconds = 2.0f;
constexpr float NotReadyReloadSeconds = 5.0f;
constexpr double ShowDelayMilliseconds = 2000.0;

std::string PrecisionText(const ads::AdValue& value) {
    return std::string(ads::PrecisionName(value.precision));
}

}  // namespace

// Both are defined here because the header only forward-declares MainThreadRelay, and destroying
// the unique_ptr that holds it needs the complete type.
NetworkAdManager::NetworkAdManager() = default;
NetworkAdManager::~NetworkAdManager() = default;

// --- life -----------------------------------------------------------------------------

void NetworkAdManager::Awake() {
    // A second instance stops here with no role, network or relay. Start and OnDestroy make the
    // matching check, so a duplicate neither requests ads nor withdraws what the first one
    // registered.
    if (!ClaimSingleInstance(Instance, this)) {
        return;
    }
    ProvideRole<RunAds>(engine(), this);
    _network = engine().Get<ads::AdNetwork>();
    // Created even when there is no network. It must exist before Start, because every load and
    // every handler attachment dereferences it.
    _relay = std::make_unique<MainThreadRelay>(engine().dispatcher());
    ReadAdUnits();
    if (!_network) {
        Log::Warning("No ad network: ads are off");
    }
}

// Without settings the ids and the keyword keep their empty defaults and the manager carries on;
// requests are still made if there is a network.
void NetworkAdManager::ReadAdUnits() {
    const Settings* settings = engine().Get<Settings>();
    if (!settings) {
        Log::Error("No settings: the ad units are unknown and no ad loads");
        return;
    }
    const std::string noLoads = "those ads fail to load";
    BannerAdID = settings->GetRequiredString(SettingKeys::BannerAdUnit, noLoads);
    InterstitialAdID = settings->GetRequiredString(SettingKeys::InterstitialAdUnit, noLoads);
    RewardedAdID = settings->GetRequiredString(SettingKeys::RewardedAdUnit, noLoads);
    RewardedInterstitialAdID =
        settings->GetRequiredString(SettingKeys::RewardedInterstitialAdUnit, noLoads);
    AppOpenAdId = settings->GetRequiredString(SettingKeys::AppOpenAdUnit, noLoads);
    targetingKeyword = settings->GetRequiredString(SettingKeys::TargetingKeyword,
                                                   "ad requests carry an empty keyword");
}

// Loading starts at once; the network's initialisation (AppOpenAdController) is not
// waited for.
void NetworkAdManager::Start() {
    if (Instance != this) {
        return;
    }
    // The banner, the interstitial and the rewarded video are requested up front. The rewarded
    // interstitial and the app-open ad are loaded only when their own request methods are called.
    RequestBannerAd();
    StartCoroutine(RequestAndLoadInterstitialAd(0.0f));
    RequestAndLoadRewardedAd();
    StartCoroutine(ResetTryIndex());
}

void NetworkAdManager::OnDestroy() {
    if (Instance != this) {
        return;
    }
    WithdrawRole<RunAds>(engine(), this);
    DestroyBannerAd();
    // Destroying the relay clears the alive flag that each wrapped handler shares. Work still
    // waiting in the dispatcher then finds the flag false and is dropped instead of calling into a
    // destroyed manager.
    _relay.reset();
    ReleaseSingleInstance(Instance, this);
}

void NetworkAdManager::PrintStatus(const std::string& message) {
    Log::Info(message);
}

ads::AdRequest NetworkAdManager::CreateAdRequest() const {
    ads::AdRequest request;
    request.AddKeyword(targetingKeyword);
    return request;
}

// The count runs from 0 to 5: five calls succeed, and the sixth returns false until ResetTryIndex
// sets it back to 0. Failed loads and shows that find no ad ready draw on the same count, for
// interstitial and rewarded ads alike.
bool NetworkAdManager::SpendTry() {
    if (_tryAmount >= MaxTryAmount) {
        return false;
    }
    ++_tryAmount;
    return true;
}

// The periods are counted from Start, not from the first retry. Tries spent just before a reset
// are therefore forgotten moments later, and five more are available at once.
Routine NetworkAdManager::ResetTryIndex() {
    while (true) {
        co_await WaitForSeconds(TryResetSeconds);
        PrintStatus("Resetting Try Index.");
        _tryAmount = 0;
    }
}

// Serves the banner, interstitial and rewarded handlers, which differ only in the item type. The
// rewarded interstitial and app-open handlers deal with paid events themselves.
void NetworkAdManager::SendRevenue(const ads::AdValue& value, const char* itemType) const {
    AnalyticsController::Instance->SendAdRevenueEvent(value.value, itemType, PrecisionText(value));
}

// --- banner ---------------------------------------------------------------------------

void NetworkAdManager::RequestBannerAd() {
    PrintStatus("Requesting Banner ad.");
    // The previous view is taken down before its replacement is created, so a repeated request
    // does not leave two banners at the bottom of the screen.
    if (bannerView) {
        DestroyBannerAd();
    }
    if (!_network) {
        return;
    }
    bannerView =
        _network->CreateBannerView(BannerAdID, ads::AdSize::Banner(), ads::AdPosition::Bottom);
    // The handlers go on before LoadAd, so that the result of the load cannot arrive while nobody
    // is listening.
    AttachBannerHandlers(*bannerView);
    bannerView->LoadAd(CreateAdRequest());
}

void NetworkAdManager::AttachBannerHandlers(ads::BannerView& banner) {
    // The reference is needed only during this call. Each wrapped handler keeps its own copy of
    // the alive flag and of the dispatcher pointer, so it does not depend on the relay object
    // still existing.
    const MainThreadRelay& relay = *_relay;
    banner.OnBannerAdLoaded.Add(relay.Wrap([] { PrintStatus("Banner ad loaded."); }));
    // Not retried: the house banner is asked to stand in.
    banner.OnBannerAdLoadFailed.Add(relay.Wrap([this](const ads::AdError& error) {
        PrintStatus("Banner ad failed to load with error: " + error.message);
        if (BannerAd* house = HouseBanner()) {
            // Set only when there is a house banner to use, and not cleared afterwards. From then
            // on ShowBannerAd and HideBannerAd drive the house banner together with the network
            // view.
            _houseBannerStandsIn = true;
            house->ToggleBannerAd(true);
        }
        // Within this manager only a banner failure raises this event; the other formats just log
        // a failed load.
        OnAdFailedToLoadEvent.Invoke();
    }));
    banner.OnAdImpressionRecorded.Add(
        relay.Wrap([] { PrintStatus("Banner ad recorded an impression."); }));
    banner.OnAdClicked.Add(relay.Wrap([] { PrintStatus("Banner ad recorded a click."); }));
    banner.OnAdFullScreenContentOpened.Add(relay.Wrap([this] {
        PrintStatus("Banner ad opening.");
        OnAdOpeningEvent.Invoke();
    }));
    banner.OnAdFullScreenContentClosed.Add(relay.Wrap([this] {
        PrintStatus("Banner ad closed.");
        OnAdClosedEvent.Invoke();
    }));
    banner.OnAdPaid.Add(
        relay.Wrap([this](const ads::AdValue& value) { SendRevenue(value, "BANNER_AD"); }));
}

// With no GameManager ads are not held. The banner, interstitial and app-open shows ask this
// first; loading, hiding and the rewarded shows do not.
bool NetworkAdManager::AdsHeld() {
    return GameManager::instance && GameManager::instance->practice;
}

BannerAd* NetworkAdManager::HouseBanner() {
    return AdManager::instance ? AdManager::instance->GetBannerAd() : nullptr;
}

void NetworkAdManager::ShowBannerAd() {
    if (AdsHeld()) {
        return;
    }
    if (bannerView) {
        bannerView->Show();
    }
    // A house banner standing in for a failed one is shown and hidden where it would be.
    if (BannerAd* house = _houseBannerStandsIn ? HouseBanner() : nullptr) {
        house->ToggleBannerAd(true);
    }
}

// Does not ask AdsHeld, so a banner already on screen can still be removed during practice.
void NetworkAdManager::HideBannerAd() {
    if (bannerView) {
        bannerView->Hide();
    }
    if (BannerAd* house = _houseBannerStandsIn ? HouseBanner() : nullptr) {
        house->ToggleBannerAd(false);
    }
}

void NetworkAdManager::DestroyBannerAd() {
    if (bannerView) {
        bannerView->Hide();
        bannerView->Destroy();
    }
}

// --- interstitial ---------------------------------------------------------------------

Routine NetworkAdManager::RequestAndLoadInterstitialAd(float waitingTime) {
    // A request made while another is waiting is dropped along with its delay. If a 5 second
    // reload is pending and a 2 second one is asked for, the load still happens when the 5 seconds
    // are over.
    if (_isLoadingInterstitialAd) {
        co_return;
    }
    _isLoadingInterstitialAd = true;
    PrintStatus("Requesting Interstitial ad.");
    co_await WaitForSeconds(waitingTime);
    // Lowered before the network check, so that the early return without a network does not leave
    // it raised and block every later request. It covers the wait only, not the load that follows.
    _isLoadingInterstitialAd = false;
    if (interstitialAd) {
        // The member keeps pointing at the destroyed ad until a successful load replaces it, so a
        // non-null interstitialAd does not by itself mean that an ad is ready.
        interstitialAd->Destroy();
    }
    if (!_network) {
        co_return;
    }
    _network->LoadInterstitialAd(InterstitialAdID, CreateAdRequest(),
                                 _relay->Wrap([this](std::shared_ptr<ads::InterstitialAd> ad,
                                                     const std::optional<ads::AdError>& error) {
                                     OnInterstitialLoaded(std::move(ad), error);
                                 }));
}

void NetworkAdManager::OnInterstitialLoaded(std::shared_ptr<ads::InterstitialAd> ad,
                                            const std::optional<ads::AdError>& error) {
    // An error and a missing ad are both failures, and each spends one try on a reload 2 seconds
    // later. If no other ad draws on the budget, a first load that keeps failing is followed by
    // five retries, six loads in all. After that nothing reloads by itself, and the next attempt
    // comes from a show that finds no ad ready once the budget is reset.
    if (error) {
        PrintStatus("Interstitial ad failed to load with error: " + error->message);
        if (SpendTry()) {
            StartCoroutine(RequestAndLoadInterstitialAd(FailedLoadRetrySeconds));
        }
        return;
    }
    if (!ad) {
        if (SpendTry()) {
            StartCoroutine(RequestAndLoadInterstitialAd(FailedLoadRetrySeconds));
        }
        PrintStatus("Interstitial ad failed to load.");
        return;
    }
    PrintStatus("Interstitial ad loaded.");
    // Stored first, because the handlers are then attached through the member; after the move the
    // parameter is empty.
    interstitialAd = std::move(ad);
    AttachInterstitialHandlers(*interstitialAd);
}

// Reloads after a close or a failed show do not spend the budget.
void NetworkAdManager::AttachInterstitialHandlers(ads::InterstitialAd& ad) {
    const MainThreadRelay& relay = *_relay;
    ad.OnAdFullScreenContentOpened.Add(relay.Wrap([this] {
        PrintStatus("Interstitial ad opening.");
        OnAdOpeningEvent.Invoke();
    }));
    ad.OnAdFullScreenContentClosed.Add(relay.Wrap([this] {
        PrintStatus("Interstitial ad closed.");
        OnAdClosedEvent.Invoke();
        // The closed ad is used up, so its successor is requested here. The old handle is
        // destroyed once the wait ends, just before the new load.
        StartCoroutine(RequestAndLoadInterstitialAd(ReloadAfterCloseSeconds));
    }));
    ad.OnAdImpressionRecorded.Add(
        relay.Wrap([] { PrintStatus("Interstitial ad recorded an impression."); }));
    ad.OnAdClicked.Add(relay.Wrap([] { PrintStatus("Interstitial ad recorded a click."); }));
    ad.OnAdFullScreenContentFailed.Add(relay.Wrap([this](const ads::AdError& error) {
        PrintStatus("Interstitial ad failed to show with error: " + error.message);
        StartCoroutine(RequestAndLoadInterstitialAd(ReloadAfterCloseSeconds));
    }));
    ad.OnAdPaid.Add(
        relay.Wrap([this](const ads::AdValue& value) { SendRevenue(value, "INTERSTITIAL_AD"); }));
}

void NetworkAdManager::ShowInterstitialAd() {
    if (AdsHeld()) {
        return;
    }
    // CanShowAd is asked as well as the pointer, since the member may still hold an ad that was
    // shown or destroyed.
    if (interstitialAd && interstitialAd->CanShowAd()) {
        interstitialAd->Show();
        return;
    }
    PrintStatus("Interstitial ad is not ready yet.");
    InterstitialAd* house =
        AdManager::instance ? AdManager::instance->GetInterstitialAd() : nullptr;
    // The house interstitial fills in for this one show if it reports that it is ready. The reload
    // below is requested whether or not it appeared, provided a try is left.
    if (house && house->GetAdStatus()) {
        house->ShowInterstitialAd(0);
    }
    if (SpendTry()) {
        StartCoroutine(RequestAndLoadInterstitialAd(NotReadyReloadSeconds));
    }
}

void NetworkAdManager::ShowInterstitialAdWithDelay() {
    StartCoroutine(ShowInterstitialAfter(ShowDelayMilliseconds));
}

Routine NetworkAdManager::ShowInterstitialAfter(double milliseconds) {
    // Real time keeps the delay the same when game time is slowed or paused. Practice mode and
    // readiness are checked after the wait, by ShowInterstitialAd, not when the delay was asked
    // for.
    co_await WaitForMillisecondsRealtime(milliseconds);
    ShowInterstitialAd();
}

void NetworkAdManager::DestroyInterstitialAd() {
    if (interstitialAd) {
        interstitialAd->Destroy();
    }
}

// --- rewarded -------------------------------------------------------------------------

void NetworkAdManager::RequestAndLoadRewardedAd() {
    // Unlike the interstitial load, this neither waits nor checks for a load under way. The
    // current handle stays in rewardedAd until a successful load replaces it.
    PrintStatus("Requesting Rewarded ad.");
    if (!_network) {
        return;
    }
    _network->LoadRewardedAd(RewardedAdID, CreateAdRequest(),
                             _relay->Wrap([this](std::shared_ptr<ads::RewardedAd> ad,
                                                 const std::optional<ads::AdError>& error) {
                                 OnRewardedLoaded(std::move(ad), error);
                             }));
}

void NetworkAdManager::OnRewardedLoaded(std::shared_ptr<ads::RewardedAd> ad,
                                        const std::optional<ads::AdError>& error) {
    if (error) {
        PrintStatus("Rewarded ad failed to load with error: " + error->message);
        // The retry goes out without a pause, so the shared budget is what ends a run of failures.
        if (SpendTry()) {
            RequestAndLoadRewardedAd();
        }
        return;
    }
    if (!ad) {
        if (SpendTry()) {
            RequestAndLoadRewardedAd();
        }
        PrintStatus("Rewarded ad failed to load.");
        return;
    }
    PrintStatus("Rewarded ad loaded.");
    rewardedAd = std::move(ad);
    AttachRewardedHandlers(*rewardedAd);
}

void NetworkAdManager::AttachRewardedHandlers(ads::RewardedAd& ad) {
    const MainThreadRelay& relay = *_relay;
    ad.OnAdFullScreenContentOpened.Add(relay.Wrap([this] {
        PrintStatus("Rewarded ad opening.");
        OnAdOpeningEvent.Invoke();
    }));
    // Closing grants nothing: the payout is tied to the reward callback given to Show, so a video
    // closed early costs the player only the reward. The handler's job is to fetch the next video.
    ad.OnAdFullScreenContentClosed.Add(relay.Wrap([this] {
        PrintStatus("Rewarded ad closed.");
        OnAdClosedEvent.Invoke();
        RequestAndLoadRewardedAd();
    }));
    ad.OnAdImpressionRecorded.Add(
        relay.Wrap([] { PrintStatus("Rewarded ad recorded an impression."); }));
    ad.OnAdClicked.Add(relay.Wrap([] { PrintStatus("Rewarded ad recorded a click."); }));
    // The handle of an ad that cannot be shown (shown already, expired) would otherwise
    // stay in place and refuse every later show: a fresh one is loaded, outside the budget.
    ad.OnAdFullScreenContentFailed.Add(relay.Wrap([this](const ads::AdError& error) {
        PrintStatus("Rewarded ad failed to show with error: " + error.message);
        RequestAndLoadRewardedAd();
    }));
    ad.OnAdPaid.Add(
        relay.Wrap([this](const ads::AdValue& value) { SendRevenue(value, "REWARDED_AD"); }));
}

void NetworkAdManager::ShowRewardedAd(int rewardIndex) {
    // Stored before it is known whether an ad is ready. The payout reads the member when it runs,
    // so the index asked for last decides the reward.
    Reward_NO = rewardIndex;
    ShowRewardedWithPayout([this] { OnReward(Reward_NO); });
}

void NetworkAdManager::ShowRewardedAd(std::function<void()> callback) {
    ShowRewardedWithPayout(std::move(callback));
}

void NetworkAdManager::ShowRewardedWithPayout(std::function<void()> payout) {
    // The payout is dropped here, not kept for the ad being requested; the caller has to ask again
    // once a video has loaded.
    if (!rewardedAd) {
        PrintStatus("Rewarded ad is not ready yet.");
        if (SpendTry()) {
            RequestAndLoadRewardedAd();
        }
        return;
    }
    // The relay brings the payout to the main thread, where it may touch game objects. The
    // network's reward amount is only logged: if it reports 1, DiamondsReward still grants 50
    // diamonds.
    rewardedAd->Show(_relay->Wrap([payout = std::move(payout)](const ads::Reward& reward) {
        PrintStatus(fmt::format("Rewarded ad granted a reward: {}", reward.amount));
        if (payout) {
            payout();
        }
    }));
}

// --- rewards --------------------------------------------------------------------------

void NetworkAdManager::OnReward(int /*reward_Index*/) {
    // Everything outside -2 to 2 is treated as a song. Index 7, for example, reaches GrantSong and
    // stands for catalogue position 4.
    switch (Reward_NO) {
        case ContinueReward:
            ContinueLostRun();
            break;
        case DiamondsReward:
            GrantFiftyDiamonds();
            break;
        case GameOverExitReward:
            if (RunHud* hud = engine().Get<RunHud>()) {
                hud->ExitLostRun();
            }
            break;
        case OfferedBallReward:
            GrantOfferedBall();
            break;
        case ShopBallReward:
            GrantBall(currentBallRewardIndex);
            break;
        default:
            GrantSong(Reward_NO);
            break;
    }
}

// The lost run goes on: the objects spawned for the run go back to the pool, the song
// resumes at its saved position on a later frame, and the screen switch comes last.
void NetworkAdManager::ContinueLostRun() {
    const Run run(engine());
    run.ReturnSpawnedToPool();
    run.ShowTrail(true);
    Player::Instance->SetEnabled(true);
    if (RunHud* hud = run.hud()) {
        hud->ShowLevelBar(true);
    }
    run.SetPlatformRunning(true);
    run.Revive();
    SongManager* song = SongManager::Instance;
    song->Invoke("ResumeSong", 0.0f, [song] { song->ResumeSong(); });
    GameManager::instance->ResetHealth();
    // Goes through the usual check, so the banner does not return if ads are held.
    ShowBannerAd();
    Engine& engine = this->engine();
    // Queued on the dispatcher directly rather than through the relay, and capturing the engine
    // instead of this manager, so the switch still happens if the manager is destroyed first. The
    // local Run has ended by then, hence a new one.
    engine.dispatcher().Enqueue([&engine] { Run(engine).SwitchScreen(Screen::GamePlayScreen); });
}

void NetworkAdManager::GrantFiftyDiamonds() {
    // The diamonds are added whether or not an offer is registered; ending the offer is a
    // separate, optional step.
    GameManager::instance->IncreaseDiamond(RewardDiamonds);
    if (auto* offer = engine().Get<FreeDiamondsOffer>()) {
        offer->EndFreeDiamondsOffer();
    }
}

void NetworkAdManager::GrantOfferedBall() {
    BallOffer* panel = gameObject().scene().FindObjectOfType<BallOffer>(true);
    if (!panel) {
        Log::Error("Reward for the offered ball, but the scene has no reward pop-up");
        return;
    }
    const std::string& key = panel->OfferedBallKey();
    int ball = 0;
    auto [end, failure] = std::from_chars(key.data(), key.data() + key.size(), ball);
    // The whole key has to be a number. "12" gives ball 12, while "12a" stops at the letter,
    // leaves end short of the key's end and is refused. An empty key or a number too large for an
    // int sets failure.
    if (failure != std::errc() || end != key.data() + key.size()) {
        Log::Error("Reward for the offered ball, but its key \"" + key + "\" is not a ball index");
    } else {
        GrantBall(ball);
    }
    // Reached after a bad key as well, so the pop-up closes even when no ball could be granted.
    panel->CloseBallOffer();
}

void NetworkAdManager::GrantBall(int ball) {
    PlayerPrefs* prefs = engine().Get<PlayerPrefs>();
    if (!prefs) {
        return;
    }
    std::string owned = PrefKeys::BallOwned(ball);
    if (owned.empty()) {
        return;  // not a ball index; logged by BallOwned
    }
    // Ownership and the current choice are saved before the player is looked up, so the grant
    // holds in a scene that has no player.
    prefs->SetInt(owned, 1);
    WritePref(*prefs, PrefKeys::CurrentBall, ball);
    if (Player* player = gameObject().scene().FindObjectOfType<Player>()) {
        player->ChangePlayerSkin();
    }
}

// Reward index p + 3 unlocks the song at catalogue position p under the same key that
// buying it sets, makes it the current song and loads it once the grant is done.
void NetworkAdManager::GrantSong(int rewardIndex) {
    int position = rewardIndex - FirstSongReward;
    SongsDataUpdater* catalogue = SongsDataUpdater::Instance;
    // Position 0 is the lowest allowed, so index 3 is the first song. With ten songs in the
    // catalogue, indexes 3 to 12 pass and 13 is refused. When there is no catalogue only the lower
    // bound can be checked.
    bool known = position >= 0 &&
                 (!catalogue || position < static_cast<int>(catalogue->allLevelData.size()));
    if (!known) {
        Log::Error(fmt::format("Reward index {} names no song; nothing is granted", rewardIndex));
        return;
    }
    PlayerPrefs* prefs = engine().Get<PlayerPrefs>();
    if (!prefs) {
        return;
    }
    prefs->SetInt(PrefKeys::SongOwned(position), 1);
    AudioManager::instance->Sound(ButtonSoundSlot);
    WritePref(*prefs, PrefKeys::Music, position);
    // Queued so that loading starts after this reward callback has returned, with the ownership
    // and the current song already written.
    engine().dispatcher().Enqueue([] { Loader::instance->LoadMusic(); });
}

// --- rewarded interstitial ------------------------------------------------------------

void NetworkAdManager::RequestAndLoadRewardedInterstitialAd() {
    PrintStatus("Requesting Rewarded Interstitial ad.");
    if (!_network) {
        return;
    }
    _network->LoadRewardedInterstitialAd(
        RewardedInterstitialAdID, CreateAdRequest(),
        _relay->Wrap([this](std::shared_ptr<ads::RewardedInterstitialAd> ad,
                            const std::optional<ads::AdError>& error) {
            OnRewardedInterstitialLoaded(std::move(ad), error);
        }));
}

// No retries.
void NetworkAdManager::OnRewardedInterstitialLoaded(std::shared_ptr<ads::RewardedInterstitialAd> ad,
                                                    const std::optional<ads::AdError>& error) {
    if (error) {
        PrintStatus("Rewarded interstitial ad failed to load with error: " + error->message);
        return;
    }
    if (!ad) {
        PrintStatus("Rewarded interstitial ad failed to load.");
        return;
    }
    PrintStatus("Rewarded interstitial ad loaded.");
    rewardedInterstitialAd = std::move(ad);
    AttachRewardedInterstitialHandlers(*rewardedInterstitialAd);
}

void NetworkAdManager::AttachRewardedInterstitialHandlers(ads::RewardedInterstitialAd& ad) {
    const MainThreadRelay& relay = *_relay;
    ad.OnAdFullScreenContentOpened.Add(relay.Wrap([this] {
        PrintStatus("Rewarded interstitial ad opening.");
        OnAdOpeningEvent.Invoke();
    }));
    // Does not request a successor, unlike the interstitial and rewarded handlers; whoever wants
    // another ad of this kind has to load it.
    ad.OnAdFullScreenContentClosed.Add(relay.Wrap([this] {
        PrintStatus("Rewarded interstitial ad closed.");
        OnAdClosedEvent.Invoke();
    }));
    ad.OnAdImpressionRecorded.Add(
        relay.Wrap([] { PrintStatus("Rewarded interstitial ad recorded an impression."); }));
    ad.OnAdClicked.Add(
        relay.Wrap([] { PrintStatus("Rewarded interstitial ad recorded a click."); }));
    ad.OnAdFullScreenContentFailed.Add(relay.Wrap([](const ads::AdError& error) {
        PrintStatus("Rewarded interstitial ad failed to show with error: " + error.message);
    }));
    // Logged only; not sent to analytics.
    ad.OnAdPaid.Add(relay.Wrap([](const ads::AdValue& value) {
        PrintStatus(fmt::format("{0} (currency: {1}, value: {2}",
                                "Rewarded interstitial ad received a paid event.",
                                value.currencyCode, value.value));
    }));
}

void NetworkAdManager::ShowRewardedInterstitialAd() {
    // A missing ad is only logged: no try is spent and no load is started.
    if (!rewardedInterstitialAd) {
        PrintStatus("Rewarded interstitial ad is not ready yet.");
        return;
    }
    // The reward is logged and nothing is granted. A caller that needs a payout should use
    // ShowRewardedAd.
    rewardedInterstitialAd->Show(_relay->Wrap([](const ads::Reward& reward) {
        PrintStatus(fmt::format("Rewarded interstitial granded a reward: {}", reward.amount));
    }));
}

// --- app-open -------------------------------------------------------------------------

bool NetworkAdManager::IsAppOpenAdAvailable() const {
    // The expiry moment itself no longer counts: an ad stored at 09:00 can be shown until just
    // before 13:00. The default clock is the system clock, so changing the device's time moves the
    // result.
    return appOpenAd && appOpenAd->CanShowAd() && localClock() < appOpenExpireTime;
}

void NetworkAdManager::RequestAndLoadAppOpenAd(bool show) {
    PrintStatus("Requesting App Open ad.");
    // The current ad goes at once, even if there turns out to be no network, so no app-open ad is
    // available until the new load succeeds.
    DestroyAppOpenAd();
    if (!_network) {
        return;
    }
    _network->LoadAppOpenAd(AppOpenAdId, ads::ScreenOrientation::Portrait, CreateAdRequest(),
                            _relay->Wrap([this, show](std::shared_ptr<ads::AppOpenAd> ad,
                                                      const std::optional<ads::AdError>& error) {
                                OnAppOpenLoaded(std::move(ad), error, show);
                            }));
}

// No retries.
void NetworkAdManager::OnAppOpenLoaded(std::shared_ptr<ads::AppOpenAd> ad,
                                       const std::optional<ads::AdError>& error, bool show) {
    if (error) {
        PrintStatus("App open ad failed to load with error: " + error->message);
        return;
    }
    if (!ad) {
        PrintStatus("App open ad failed to load.");
        return;
    }
    PrintStatus("App Open ad loaded. Please background the app and return.");
    appOpenAd = std::move(ad);
    // Counted from the moment the loaded ad is handled here, not from the request. It has to be
    // set before ShowAppOpenAd below, which would otherwise test the ad against the previous
    // expiry time.
    appOpenExpireTime = localClock() + APPOPEN_TIMEOUT;
    AttachAppOpenHandlers(*appOpenAd);
    if (show) {
        ShowAppOpenAd();
    }
}

void NetworkAdManager::AttachAppOpenHandlers(ads::AppOpenAd& ad) {
    const MainThreadRelay& relay = *_relay;
    ad.OnAdFullScreenContentOpened.Add(relay.Wrap([this] {
        PrintStatus("App open ad opened.");
        OnAdOpeningEvent.Invoke();
    }));
    ad.OnAdFullScreenContentClosed.Add(relay.Wrap([this] {
        PrintStatus("App open ad closed.");
        // Passing false matters: with true, each close would load an ad that shows itself, and its
        // close would start the next. The request also releases the ad just closed, which works
        // here because the relay runs this from the dispatcher on its own copy of the handler.
        RequestAndLoadAppOpenAd(false);
        OnAdClosedEvent.Invoke();
    }));
    ad.OnAdImpressionRecorded.Add(
        relay.Wrap([] { PrintStatus("App open ad recorded an impression."); }));
    ad.OnAdClicked.Add(relay.Wrap([] { PrintStatus("App open ad recorded a click."); }));
    ad.OnAdFullScreenContentFailed.Add(relay.Wrap([](const ads::AdError& error) {
        PrintStatus("App open ad failed to show with error: " + error.message);
    }));
    // Straight to the analytics client, as a business event of its own.
    ad.OnAdPaid.Add(relay.Wrap([this](const ads::AdValue& value) {
        // Without an analytics client the event is dropped. The amount is narrowed to 32 bits for
        // the business event, whereas SendRevenue passes the value on as it is.
        if (auto* client = engine().Get<analytics::AnalyticsClient>()) {
            client->AddBusinessEvent(value.currencyCode,
                                     AnalyticsController::TruncateTo32Bits(value.value), "AD",
                                     "AD_APPOPEN", "");
        }
    }));
}

void NetworkAdManager::ShowAppOpenAd() {
    if (AdsHeld()) {
        return;
    }
    // An absent or expired ad is passed over silently, and no load is started in its place.
    if (IsAppOpenAdAvailable()) {
        appOpenAd->Show();
    }
}

void NetworkAdManager::DestroyAppOpenAd() {
    if (appOpenAd) {
        appOpenAd->Destroy();
        // The pointer is cleared as well, so a destroyed app-open ad reads as unavailable and a
        // second call does nothing.
        appOpenAd.reset();
    }
}

void NetworkAdManager::OnAppStateChanged(ads::AppState state) {
    PrintStatus("App State is " + std::string(ads::AppStateName(state)));
    if (!_network || state != ads::AppState::Foreground) {
        return;
    }
    // Guard rather than Wrap, because ExecuteOnMainThread already does the change of thread; Wrap
    // would queue the show on the dispatcher a second time. The alive flag is still checked when
    // the work runs.
    _network->ExecuteOnMainThread(_relay->Guard([this] { ShowAppOpenAd(); }));
}

}  // namespace orbitune
