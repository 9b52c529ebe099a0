/*
 * Simulates an ad service inside the process: loads, banners, full-screen shows, clicks and
 * payouts run as timed tasks on one network thread. Most public calls only record or post work and
 * return; Run takes tasks in order of due time, and those tasks raise the ads' events on that
 * thread. _mutex guards the queue, the scripts and the current show. Methods ending in Locked
 * expect the caller to hold it, while events and load callbacks are raised with it released. A
 * show passes from RunShow through FinishShow to CloseShow, tied together by its id.
 */
#include "platform/ads/AdNetwork.h"

#include "platform/Log.h"
#include "platform/ads/AdNetworkLink.h"
#include "platform/ads/AppOpenAd.h"
#include "platform/ads/BannerView.h"
#include "platform/ads/InterstitialAd.h"
#include "platform/ads/RewardedAd.h"
#include "platform/ads/RewardedInterstitialAd.h"

#include <algorithm>
#include <exception>

namespace orbitune::ads {

namespace {

// Seed 0 asks for a fresh random seed; any other value gives the same sequence of fill draws
// again.
std::uint32_t SeedFrom(std::uint32_t seed) {
    return seed != 0 ? seed : std::random_device{}();
}

// What one impression of each format earns when no paid value is scripted.
AdValue DefaultPaidValue(AdFormat format) {
    switch (format) {
        case AdFormat::Banner:
            return {500, "USD", AdPrecision::Estimated};
        case AdFormat::Interstitial:
            return {5000, "USD", AdPrecision::Estimated};
        case AdFormat::Rewarded:
            return {12000, "USD", AdPrecision::Estimated};
        case AdFormat::RewardedInterstitial:
            return {9000, "USD", AdPrecision::Estimated};
        case AdFormat::AppOpen:
            return {4000, "USD", AdPrecision::Estimated};
    }
    return {};
}

bool IsRewardedFormat(AdFormat format) {
    return format == AdFormat::Rewarded || format == AdFormat::RewardedInterstitial;
}

}  // namespace

AdNetwork::AdNetwork(MainThreadDispatcher& mainThread, AdNetworkConfig config)
    : _mainThread(mainThread),
      _config(std::move(config)),
      _link(std::make_shared<AdNetworkLink>()),
      _epoch(std::chrono::steady_clock::now()),
      _random(SeedFrom(_config.seed)) {
    _link->network = this;
    // Started last, once the members Run uses from the initializer list are set and the link
    // points here.
    _thread = std::thread([this] { Run(); });
}

AdNetwork::~AdNetwork() {
    {
        // The link is cleared first, so an ad that looks through it under this mutex finds null
        // while the thread is being stopped.
        std::lock_guard lock(_link->mutex);
        _link->network = nullptr;
    }
    {
        std::lock_guard lock(_mutex);
        // Set under the lock so that Run cannot check the flag, miss the wake-up and then sleep
        // on. Run ends after the task in hand; tasks still queued are dropped without running.
        _stopping = true;
    }
    _wake.notify_all();
    if (_thread.joinable()) {
        _thread.join();
    }
}

// --- set-up ---------------------------------------------------------------------------

void AdNetwork::SetRequestConfiguration(RequestConfiguration configuration) {
    std::lock_guard lock(_mutex);
    _requestConfiguration = std::move(configuration);
}

RequestConfiguration AdNetwork::GetRequestConfiguration() const {
    std::lock_guard lock(_mutex);
    return _requestConfiguration;
}

void AdNetwork::Initialize(std::function<void(const InitializationStatus&)> onComplete) {
    // The flag is set before the callback, so isInitialized is already true inside it. The lock is
    // released in between, which lets the callback start loads. Loads do not wait for this step.
    Post(_config.initializationSeconds, [this, onComplete = std::move(onComplete)] {
        {
            std::lock_guard lock(_mutex);
            _initialized = true;
        }
        if (onComplete) {
            onComplete(InitializationStatus{true});
        }
    });
}

bool AdNetwork::isInitialized() const {
    std::lock_guard lock(_mutex);
    return _initialized;
}

void AdNetwork::NotifyAppStateChanged(AppState state) {
    Post(0.0, [this, state] { AppStateChanged.Raise(state); });
}

void AdNetwork::ExecuteOnMainThread(std::function<void()> work) {
    // Callbacks and events arrive on the network's thread; this hands follow-up work to the
    // dispatcher for the main thread.
    _mainThread.Enqueue(std::move(work));
}

// --- loads ----------------------------------------------------------------------------

template <class Ad, class Make>
void AdNetwork::Deliver(const LoadOutcome& outcome, const AdLoadCallback<Ad>& onLoaded, Make make) {
    // Without a callback no ad object is built, though the load has been recorded and has used up
    // its outcome.
    if (!onLoaded) {
        return;
    }
    switch (outcome.kind) {
        case LoadOutcome::Kind::Fill:
            onLoaded(make(), std::nullopt);
            break;
        case LoadOutcome::Kind::Error:
            onLoaded(nullptr, outcome.error);
            break;
        case LoadOutcome::Kind::NoAdNoError:
            // Both arguments are empty here, so a callback has to test the ad pointer and not rely
            // on an error being present.
            onLoaded(nullptr, std::nullopt);
            break;
    }
}

void AdNetwork::LoadInterstitialAd(std::string adUnitId, const AdRequest& request,
                                   AdLoadCallback<InterstitialAd> onLoaded) {
    // The completion runs after this call has returned, so it holds its own copies of the unit id
    // and callback. Validity counts from the moment the load finishes, not from the request.
    LoadFullScreen(
        AdFormat::Interstitial, adUnitId, request, std::nullopt,
        [this, adUnitId, onLoaded](const LoadOutcome& outcome, double loadedAt) {
            Deliver(outcome, onLoaded, [&] {
                return std::shared_ptr<InterstitialAd>(new InterstitialAd(
                    adUnitId, _link, loadedAt, loadedAt + ValidityOf(AdFormat::Interstitial)));
            });
        });
}

void AdNetwork::LoadRewardedAd(std::string adUnitId, const AdRequest& request,
                               AdLoadCallback<RewardedAd> onLoaded) {
    LoadFullScreen(AdFormat::Rewarded, adUnitId, request, std::nullopt,
                   [this, adUnitId, onLoaded](const LoadOutcome& outcome, double loadedAt) {
                       Deliver(outcome, onLoaded, [&] {
                           return std::shared_ptr<RewardedAd>(new RewardedAd(
                               adUnitId, _link, loadedAt, loadedAt + ValidityOf(AdFormat::Rewarded),
                               _config.reward));
                       });
                   });
}

void AdNetwork::LoadRewardedInterstitialAd(std::string adUnitId, const AdRequest& request,
                                           AdLoadCallback<RewardedInterstitialAd> onLoaded) {
    LoadFullScreen(
        AdFormat::RewardedInterstitial, adUnitId, request, std::nullopt,
        [this, adUnitId, onLoaded](const LoadOutcome& outcome, double loadedAt) {
            Deliver(outcome, onLoaded, [&] {
                return std::shared_ptr<RewardedInterstitialAd>(new RewardedInterstitialAd(
                    adUnitId, _link, loadedAt,
                    loadedAt + ValidityOf(AdFormat::RewardedInterstitial), _config.reward));
            });
        });
}

void AdNetwork::LoadAppOpenAd(std::string adUnitId, ScreenOrientation orientation,
                              const AdRequest& request, AdLoadCallback<AppOpenAd> onLoaded) {
    LoadFullScreen(
        AdFormat::AppOpen, adUnitId, request, orientation,
        [this, adUnitId, onLoaded](const LoadOutcome& outcome, double loadedAt) {
            Deliver(outcome, onLoaded, [&] {
                return std::shared_ptr<AppOpenAd>(new AppOpenAd(
                    adUnitId, _link, loadedAt, loadedAt + ValidityOf(AdFormat::AppOpen)));
            });
        });
}

// Common path of the full-screen loads. The request is recorded at once, but its outcome is chosen
// only when the delay is over, so an outcome scripted in the meantime still applies. `finish` gets
// the outcome and the load time, and builds the ad of the right type.
void AdNetwork::LoadFullScreen(AdFormat format, const std::string& adUnitId,
                               const AdRequest& request,
                               std::optional<ScreenOrientation> orientation,
                               std::function<void(const LoadOutcome&, double)> finish) {
    {
        std::lock_guard lock(_mutex);
        RecordLoadLocked(format, adUnitId, request, orientation);
    }
    bool validUnit = !adUnitId.empty();
    Post(_config.loadDelaySeconds, [this, format, validUnit, finish = std::move(finish)] {
        LoadOutcome outcome;
        double loadedAt = 0.0;
        {
            std::lock_guard lock(_mutex);
            // An empty unit id fails before the script is consulted, so it does not use up a
            // scripted outcome.
            outcome = validUnit
                          ? NextLoadOutcomeLocked(format)
                          : LoadOutcome::Fail(AdErrorCode::InvalidRequest, "Invalid ad unit id.");
            loadedAt = NowLocked();
        }
        finish(outcome, loadedAt);
    });
}

void AdNetwork::RecordLoadLocked(AdFormat format, const std::string& adUnitId,
                                 const AdRequest& request,
                                 std::optional<ScreenOrientation> orientation) {
    // As a phone SDK reads the consent SDK's answer itself, every request carries it.
    const bool personalized = !_personalization || _personalization();
    // With no source set, the request counts as personalized. The last field stores the opposite:
    // a source that answers false gives true.
    _loads.push_back({format, adUnitId, request.keywords, orientation, NowLocked(), !personalized});
}

void AdNetwork::SetPersonalizationSource(std::function<bool()> personalizedAllowed) {
    std::lock_guard lock(_mutex);
    _personalization = std::move(personalizedAllowed);
}

// --- banners --------------------------------------------------------------------------

std::shared_ptr<BannerView> AdNetwork::CreateBannerView(std::string adUnitId, AdSize size,
                                                        AdPosition position) {
    auto banner =
        std::shared_ptr<BannerView>(new BannerView(std::move(adUnitId), size, position, _link));
    std::lock_guard lock(_mutex);
    // The list holds weak pointers and so does not keep banners alive; entries whose banner is
    // gone are cleared whenever a new one is created.
    std::erase_if(_banners, [](const std::weak_ptr<BannerView>& b) { return b.expired(); });
    _banners.push_back(banner);
    return banner;
}

void AdNetwork::LoadBanner(std::shared_ptr<BannerView> banner, const AdRequest& request) {
    {
        std::lock_guard lock(_mutex);
        RecordLoadLocked(AdFormat::Banner, banner->adUnitId(), request, std::nullopt);
    }
    // The task shares ownership, so the banner exists until its load has finished even if the
    // caller lets go of it.
    Post(_config.loadDelaySeconds, [this, banner] { FinishBannerLoad(banner); });
}

void AdNetwork::FinishBannerLoad(const std::shared_ptr<BannerView>& banner) {
    // A banner destroyed during the delay raises no load events and uses up no scripted outcome.
    if (banner->isDestroyed()) {
        return;
    }
    LoadOutcome outcome;
    {
        std::lock_guard lock(_mutex);
        outcome = banner->adUnitId().empty()
                      ? LoadOutcome::Fail(AdErrorCode::InvalidRequest, "Invalid ad unit id.")
                      : NextLoadOutcomeLocked(AdFormat::Banner);
    }
    if (outcome.kind != LoadOutcome::Kind::Fill) {
        // A banner always reports why it has nothing to show.
        AdError error = outcome.kind == LoadOutcome::Kind::Error
                            ? outcome.error
                            : AdError{AdErrorCode::NoFill, "No fill."};
        banner->OnBannerAdLoadFailed.Raise(error);
        return;
    }
    // Each successful load may earn one new impression. The flag is cleared before the banner is
    // marked loaded, so the new content is not taken as already counted. A failed reload reaches
    // neither line and leaves both flags as they were.
    banner->_impressionRecorded = false;
    banner->_loaded = true;
    banner->OnBannerAdLoaded.Raise();
    RecordBannerImpression(banner);
}

void AdNetwork::BannerShown(std::shared_ptr<BannerView> banner) {
    Post(0.0, [this, banner] { RecordBannerImpression(banner); });
}

void AdNetwork::RecordBannerImpression(const std::shared_ptr<BannerView>& banner) {
    // The screen test comes first, so a hidden banner does not use up its impression and can
    // record it later through BannerShown. The exchange then lets only one caller through per
    // load.
    if (!banner->isOnScreen() || banner->_impressionRecorded.exchange(true)) {
        return;
    }
    AdValue value;
    {
        std::lock_guard lock(_mutex);
        value = NextPaidValueLocked(AdFormat::Banner);
    }
    banner->OnAdImpressionRecorded.Raise();
    banner->OnAdPaid.Raise(value);
}

std::shared_ptr<BannerView> AdNetwork::BannerOnScreenLocked() const {
    // Searches from the newest banner back, so when several are on screen the one created last is
    // reported and clicked.
    for (auto it = _banners.rbegin(); it != _banners.rend(); ++it) {
        if (auto banner = it->lock(); banner && banner->isOnScreen()) {
            return banner;
        }
    }
    return nullptr;
}

std::optional<BannerOnScreen> AdNetwork::bannerOnScreen() const {
    std::shared_ptr<BannerView> banner;
    {
        std::lock_guard lock(_mutex);
        banner = BannerOnScreenLocked();
    }
    if (!banner) {
        return std::nullopt;
    }
    return BannerOnScreen{banner->adUnitId(), banner->size(), banner->position()};
}

void AdNetwork::ClickBanner() {
    // The banner is looked up when the task runs, so a click has no effect if none is on screen by
    // then.
    Post(0.0, [this] {
        std::shared_ptr<BannerView> banner;
        {
            std::lock_guard lock(_mutex);
            banner = BannerOnScreenLocked();
        }
        if (!banner) {
            return;
        }
        // The click opens the advertiser's page over the game and the player comes back.
        banner->OnAdClicked.Raise();
        banner->OnAdFullScreenContentOpened.Raise();
        banner->OnAdFullScreenContentClosed.Raise();
    });
}

// --- showing full-screen ads ----------------------------------------------------------

void AdNetwork::Show(std::shared_ptr<FullScreenAd> ad,
                     std::function<void(const Reward&)> onReward) {
    Post(0.0, [this, ad = std::move(ad), onReward = std::move(onReward)]() mutable {
        RunShow(ad, std::move(onReward));
    });
}

// Returns the first reason that applies, or nothing if the ad may be shown. An ad expiring at 60
// is already refused at exactly 60.
std::optional<AdError> AdNetwork::ShowRefusalLocked(const FullScreenAd& ad) const {
    if (_showing) {
        return AdError{AdErrorCode::AnotherAdShowing, "Another ad is showing."};
    }
    if (ad.isDestroyed()) {
        return AdError{AdErrorCode::Destroyed, "The ad was destroyed."};
    }
    if (ad.wasShown()) {
        return AdError{AdErrorCode::AlreadyShown, "The ad has already been shown."};
    }
    if (NowLocked() >= ad.expiresAt()) {
        return AdError{AdErrorCode::Expired, "The ad has expired."};
    }
    return std::nullopt;
}

// Decides and claims the show in one locked step, raises the opening events without the lock, then
// schedules the end. A refused show raises only the failure event.
void AdNetwork::RunShow(const std::shared_ptr<FullScreenAd>& ad,
                        std::function<void(const Reward&)> onReward) {
    std::optional<AdError> refusal;
    ShowOutcome outcome;
    AdValue value;
    std::uint64_t showId = 0;
    double startedAt = 0.0;
    double length = 0.0;
    {
        std::lock_guard lock(_mutex);
        refusal = ShowRefusalLocked(*ad);
        if (!refusal) {
            // An outcome is drawn only for an ad that could be shown, so a refusal leaves the
            // script untouched. A scripted failure does use its entry, but the ad is not marked as
            // shown and may be tried again.
            outcome = NextShowOutcomeLocked(ad->format());
            if (outcome.kind == ShowOutcome::Kind::FailToShow) {
                refusal = outcome.error;
            }
        }
        if (!refusal) {
            ad->_shown = true;
            // The id lets later tasks recognise their own show: if this ad closes early, its
            // pending FinishShow finds another id or no show and does nothing.
            showId = ++_lastShow;
            startedAt = NowLocked();
            length = LengthOf(ad->format());
            Showing showing;
            showing.ad = ad;
            showing.id = showId;
            showing.startedAt = startedAt;
            showing.length = length;
            showing.rewardable = IsRewardedFormat(ad->format());
            // Such an ad stays up after its length has passed, until the close button is pressed.
            showing.waitsForClose =
                outcome.kind == ShowOutcome::Kind::WaitForClose || !_config.closesByItself;
            showing.onReward = std::move(onReward);
            _showing = std::move(showing);
            value = NextPaidValueLocked(ad->format());
        }
    }
    if (refusal) {
        ad->OnAdFullScreenContentFailed.Raise(*refusal);
        return;
    }
    ad->OnAdFullScreenContentOpened.Raise();
    ad->OnAdImpressionRecorded.Raise();
    ad->OnAdPaid.Raise(value);

    std::lock_guard lock(_mutex);
    if (outcome.kind == ShowOutcome::Kind::CloseBeforePayout) {
        // Posted first at the start time, so it runs before the end even of an ad of
        // length 0.
        PostAtLocked(startedAt, [this, showId] { CloseShow(showId, true); });
    }
    // Due times count from startedAt, not from now, so slow event handlers do not lengthen the ad.
    // For a start at 10 and a length of 5, the end is due at 15.
    PostAtLocked(startedAt + length, [this, showId] { FinishShow(showId); });
}

// Runs when the ad's full length has passed. Rewarded formats pay out here, before the closed
// event, and other formats only become closable.
void AdNetwork::FinishShow(std::uint64_t showId) {
    std::function<void(const Reward&)> onReward;
    bool closes = false;
    Reward reward = _config.reward;
    {
        std::lock_guard lock(_mutex);
        if (!_showing || _showing->id != showId) {
            return;
        }
        _showing->finished = true;
        if (_showing->rewardable) {
            _showing->rewardEarned = true;
            // Moved out so that the handler is called once and without the lock, which lets it
            // call back into the network.
            onReward = std::move(_showing->onReward);
        }
        closes = !_showing->waitsForClose;
    }
    if (onReward) {
        onReward(reward);
    }
    if (closes) {
        // CloseShow checks the id again, since the lock was released while the reward handler ran.
        CloseShow(showId, true);
    }
}

void AdNetwork::CloseShow(std::uint64_t showId, bool force) {
    std::shared_ptr<FullScreenAd> ad;
    {
        std::lock_guard lock(_mutex);
        if (!_showing || _showing->id != showId) {
            return;
        }
        // Rewarded formats may be closed at any time, giving up the reward if it is not yet
        // earned; the others only once finished. `force` skips this rule for closes made by the
        // network itself.
        bool enabled = _showing->rewardable || _showing->finished;
        if (!force && !enabled) {
            return;
        }
        ad = std::move(_showing->ad);
        // The slot is emptied before the closed event, so a handler that shows the next ad is not
        // refused because this one is still up.
        _showing.reset();
    }
    ad->OnAdFullScreenContentClosed.Raise();
}

std::optional<ShownAd> AdNetwork::shownAd() const {
    std::lock_guard lock(_mutex);
    if (!_showing) {
        return std::nullopt;
    }
    ShownAd shown;
    shown.format = _showing->ad->format();
    shown.adUnitId = _showing->ad->adUnitId();
    shown.lengthSeconds = _showing->length;
    // Held at 0 once finished, because an ad waiting for its close button stays listed past its
    // end. Before that, 3 s into a 5 s ad leaves 2.
    shown.secondsLeft = _showing->finished
                            ? 0.0
                            : std::max(0.0, _showing->startedAt + _showing->length - NowLocked());
    shown.closeEnabled = _showing->rewardable || _showing->finished;
    shown.rewardEarned = _showing->rewardEarned;
    shown.rewarded = _showing->rewardable;
    return shown;
}

// Posted like other input, and subject to the closing rule because it does not force: a press too
// early on an interstitial changes nothing.
void AdNetwork::PressCloseButton() {
    Post(0.0, [this] {
        std::uint64_t showId = 0;
        {
            std::lock_guard lock(_mutex);
            if (!_showing) {
                return;
            }
            showId = _showing->id;
        }
        CloseShow(showId, false);
    });
}

void AdNetwork::ClickShownAd() {
    Post(0.0, [this] {
        std::shared_ptr<FullScreenAd> ad;
        {
            std::lock_guard lock(_mutex);
            if (_showing) {
                ad = _showing->ad;
            }
        }
        if (ad) {
            ad->OnAdClicked.Raise();
        }
    });
}

// Returns true when an ad takes the press, so the caller can keep it from the game. A full-screen
// ad takes presses anywhere, and one on a close button not yet enabled is taken without counting
// as a click. A banner takes only those inside its rectangle.
bool AdNetwork::HandlePointerDown(glm::vec2 viewportPosition) {
    if (auto shown = shownAd()) {
        if (AdLayout::Contains(AdLayout::CloseButton, viewportPosition)) {
            if (shown->closeEnabled) {
                PressCloseButton();
            }
        } else {
            ClickShownAd();
        }
        return true;
    }
    if (auto banner = bannerOnScreen()) {
        if (AdLayout::Contains(AdLayout::BannerRect(*banner), viewportPosition)) {
            ClickBanner();
            return true;
        }
    }
    return false;
}

// --- outcomes -------------------------------------------------------------------------

void AdNetwork::ScriptLoad(AdFormat format, LoadOutcome outcome, int times) {
    std::lock_guard lock(_mutex);
    // Outcomes are appended behind those already waiting for the format and are used in that
    // order; a count of 0 or less adds none.
    for (int i = 0; i < times; ++i) {
        _loadScripts[format].push_back(outcome);
    }
}

void AdNetwork::ScriptShow(AdFormat format, ShowOutcome outcome, int times) {
    std::lock_guard lock(_mutex);
    for (int i = 0; i < times; ++i) {
        _showScripts[format].push_back(outcome);
    }
}

void AdNetwork::ScriptPaid(AdFormat format, AdValue value, int times) {
    std::lock_guard lock(_mutex);
    for (int i = 0; i < times; ++i) {
        _paidScripts[format].push_back(value);
    }
}

// Scripted outcomes come first and make no random draw. After that a fill rate of 0.25 fills when
// the draw from 0 to 1 is below 0.25, and reports no fill otherwise.
LoadOutcome AdNetwork::NextLoadOutcomeLocked(AdFormat format) {
    auto& script = _loadScripts[format];
    if (!script.empty()) {
        LoadOutcome next = script.front();
        script.pop_front();
        return next;
    }
    std::uniform_real_distribution<double> draw(0.0, 1.0);
    if (draw(_random) < _config.fillRate) {
        return LoadOutcome::Fill();
    }
    return LoadOutcome::Fail(AdErrorCode::NoFill, "No fill.");
}

ShowOutcome AdNetwork::NextShowOutcomeLocked(AdFormat format) {
    auto& script = _showScripts[format];
    // Without a script the ad plays to its end, so a rewarded one pays out.
    if (script.empty()) {
        return ShowOutcome::WatchToEnd();
    }
    ShowOutcome next = script.front();
    script.pop_front();
    return next;
}

AdValue AdNetwork::NextPaidValueLocked(AdFormat format) {
    auto& script = _paidScripts[format];
    if (script.empty()) {
        return DefaultPaidValue(format);
    }
    AdValue next = script.front();
    script.pop_front();
    return next;
}

double AdNetwork::LengthOf(AdFormat format) const {
    switch (format) {
        case AdFormat::Interstitial:
            return _config.interstitialSeconds;
        case AdFormat::Rewarded:
            return _config.rewardedSeconds;
        case AdFormat::RewardedInterstitial:
            return _config.rewardedInterstitialSeconds;
        case AdFormat::AppOpen:
            return _config.appOpenSeconds;
        case AdFormat::Banner:
            break;
    }
    // Banners stay up without a running time, so they have no length.
    return 0.0;
}

double AdNetwork::ValidityOf(AdFormat format) const {
    return format == AdFormat::AppOpen ? _config.appOpenValiditySeconds : _config.adValiditySeconds;
}

std::vector<AdLoadRecord> AdNetwork::loadRecords() const {
    std::lock_guard lock(_mutex);
    return _loads;
}

int AdNetwork::LoadCount(AdFormat format) const {
    std::lock_guard lock(_mutex);
    return static_cast<int>(std::count_if(_loads.begin(), _loads.end(),
                                          [format](const auto& r) { return r.format == format; }));
}

// --- the network's thread -------------------------------------------------------------

void AdNetwork::Post(double delaySeconds, std::function<void()> work) {
    {
        std::lock_guard lock(_mutex);
        // The due time is worked out under the same lock as the insertion; a negative delay counts
        // as none.
        PostAtLocked(NowLocked() + std::max(0.0, delaySeconds), std::move(work));
    }
}

void AdNetwork::PostAtLocked(double due, std::function<void()> work) {
    // The serial number orders tasks with equal due times by when they were posted, and keeps
    // their keys distinct.
    _tasks.emplace(TaskKey{due, ++_lastTask}, std::move(work));
    _wake.notify_all();
}

double AdNetwork::Now() const {
    std::lock_guard lock(_mutex);
    return NowLocked();
}

double AdNetwork::NowLocked() const {
    if (_config.manualClock) {
        return _manualNow;
    }
    // On the real clock, time is in seconds since the network was constructed, the same base Run
    // uses to turn due times back into clock points.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - _epoch).count();
}

void AdNetwork::AdvanceClock(double seconds) {
    if (!_config.manualClock) {
        Log::Warning("AdvanceClock ignored: the ad network runs on the real clock");
        return;
    }
    {
        std::lock_guard lock(_mutex);
        // Only the target moves here; the network's thread brings _manualNow up to it, stopping at
        // each due task. Negative steps count as 0, so the clock does not run backwards.
        _manualTarget += std::max(0.0, seconds);
    }
    _wake.notify_all();
    // Returns once the work due within the step has run, including tasks that it posted itself. If
    // a load due at 1 posts a task 2 s later, one advance from 0 to 5 runs both, at 1 and at 3.
    WaitUntilIdle();
}

double AdNetwork::DueLimitLocked() const {
    return _config.manualClock ? _manualTarget : NowLocked();
}

bool AdNetwork::IdleLocked() const {
    // A task due exactly at the limit is still due, matching the test in Run.
    bool nothingDue = _tasks.empty() || _tasks.begin()->first.first > DueLimitLocked();
    // Without this test a waiter could return after the target moved but before the thread had
    // brought the clock up to it.
    bool clockCaughtUp = !_config.manualClock || _manualNow == _manualTarget;
    return !_running && nothingDue && clockCaughtUp;
}

void AdNetwork::WaitUntilIdle() {
    // A task that waited here would be waiting for itself to end, so on the network's own thread
    // the call returns at once.
    if (std::this_thread::get_id() == _thread.get_id()) {
        return;
    }
    std::unique_lock lock(_mutex);
    // Stopping also ends the wait, because tasks left in the queue will not run then.
    _idle.wait(lock, [this] { return _stopping || IdleLocked(); });
}

void AdNetwork::Run() {
    std::unique_lock lock(_mutex);
    while (!_stopping) {
        if (!_tasks.empty() && _tasks.begin()->first.first <= DueLimitLocked()) {
            // The task leaves the queue before the lock is released, so the queue may change
            // freely while it runs.
            auto node = _tasks.extract(_tasks.begin());
            // A manual clock stands at each task's due time while it runs, so a jump of the
            // clock plays out as if the time had passed.
            _manualNow = std::max(_manualNow, node.key().first);
            // Tells IdleLocked that work is in progress although the lock is free and the queue
            // may be empty.
            _running = true;
            lock.unlock();
            // A standard exception from a handler is logged here; if it left the thread function
            // it would end the whole program.
            try {
                node.mapped()();
            } catch (const std::exception& e) {
                Log::Error(std::string("Ad network task failed: ") + e.what());
            }
            node = {};  // handlers captured by the task die outside the lock
            lock.lock();
            _running = false;
            continue;
        }
        // Nothing more is due, so a manual clock can go the rest of the way to its target. This
        // must come before the notification, as waiters check that the two are equal.
        _manualNow = _config.manualClock ? _manualTarget : _manualNow;
        _idle.notify_all();
        if (_tasks.empty() || _config.manualClock) {
            // With an empty queue or a manual clock, the passing of time makes nothing due; only a
            // new task, AdvanceClock or the destructor can, and each of them notifies.
            _wake.wait(lock);
        } else {
            double due = _tasks.begin()->first.first;
            auto at = _epoch + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                   std::chrono::duration<double>(due));
            // Sleeps until the earliest task is due. An earlier one posted meanwhile wakes the
            // thread, and the loop works out the wait anew.
            _wake.wait_until(lock, at);
        }
    }
    _running = false;
    // Releases threads still in WaitUntilIdle, which then see _stopping.
    _idle.notify_all();
}

}  // namespace orbitune::ads
