/*
 * Starts the ad network and keeps at most one app-open ad ready for the player's return. Awake
 * fetches the network, the relay and the settings; Start configures and initialises the network,
 * then subscribes to its app-state notice. A notice of the foreground leads to ShowAppOpenAd, and
 * closing the ad loads the next one. Callbacks that touch the controller go through the relay,
 * which must therefore exist before Start and outlast the subscription.
 */
#include "services/AppOpenAdController.h"

#include "data/SettingKeys.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/ads/AdNetwork.h"
#include "platform/ads/AppOpenAd.h"
#include "services/AnalyticsController.h"
#include "services/MainThreadRelay.h"
#include "services/NetworkAdManager.h"

namespace orbitune {

// Defined here because the header only declares MainThreadRelay, and the unique_ptr holding it
// needs the complete type to destroy it.
AppOpenAdController::AppOpenAdController() = default;
AppOpenAdController::~AppOpenAdController() = default;

void AppOpenAdController::Awake() {
    _network = engine().Get<ads::AdNetwork>();
    _relay = std::make_unique<MainThreadRelay>(engine().dispatcher());
    if (const Settings* settings = engine().Get<Settings>()) {
        appOpenAdUnitId =
            settings->GetRequiredString(SettingKeys::AppOpenAdUnit, "app-open ads fail to load");
        targetingKeyword = settings->GetRequiredString(SettingKeys::TargetingKeyword,
                                                       "ad requests carry an empty keyword");
        testDeviceIds = settings->GetRequiredStringList(SettingKeys::TestDeviceIds,
                                                        "no device is a test device");
    } else {
        Log::Error("No settings: the app-open ad unit is unknown and no app-open ad loads");
    }
}

void AppOpenAdController::Start() {
    if (!_network) {
        Log::Warning("No ad network: app-open ads are off");
        return;
    }
    ads::RequestConfiguration configuration;
    configuration.tagForChildDirectedTreatment = -1;
    configuration.testDeviceIds = testDeviceIds;
    // Set before Initialize, so the configuration is in place ahead of the first ad request.
    _network->SetRequestConfiguration(configuration);
    // The first app-open ad is loaded once the network is up, so that the first return to
    // the game has one to show. It is not shown on this cold start.
    _network->Initialize([first = _relay->Wrap([this] { RequestAndLoadAppOpenAd(false); })](
                             const ads::InitializationStatus&) {
        Log::Info("Initialization complete.");
        // The wrapped call was made beforehand and is held by value, so this callback reads no
        // member of the controller on the network's thread.
        first();
    });
    _appStateHandler =
        _network->AppStateChanged.Add([this](ads::AppState state) { OnAppStateChanged(state); });
}

void AppOpenAdController::OnDestroy() {
    // Waits for a notice being handled on the network's thread, so none reaches a
    // destroyed controller.
    if (_network && _appStateHandler) {
        _network->AppStateChanged.Remove(_appStateHandler);
    }
    _appStateHandler = 0;
    // Last, because OnAppStateChanged uses _relay and would find it null if a notice came after
    // this.
    _relay.reset();
}

bool AppOpenAdController::IsAppOpenAdAvailable() const {
    // The limit itself is already too late: an ad loaded at 08:00 can be shown until just before
    // 12:00.
    return appOpenAd && appOpenAd->CanShowAd() && localClock() < appOpenExpireTime;
}

void AppOpenAdController::OnAppStateChanged(ads::AppState state) {
    Log::Info("App State is " + std::string(ads::AppStateName(state)));
    if (!_network || state != ads::AppState::Foreground) {
        return;
    }
    // Availability is judged inside the guarded call, not here, since appOpenAd is replaced on the
    // main thread.
    _network->ExecuteOnMainThread(_relay->Guard([this] { ShowAppOpenAd(); }));
}

void AppOpenAdController::RequestAndLoadAppOpenAd(bool show) {
    // The old ad goes before the new one is requested, so none is available while the load runs,
    // and a failed load leaves none until the next request.
    DestroyAppOpenAd();
    if (!_network) {
        return;
    }
    ads::AdRequest request;
    request.AddKeyword(targetingKeyword);
    _network->LoadAppOpenAd(appOpenAdUnitId, ads::ScreenOrientation::Portrait, request,
                            _relay->Wrap([this, show](std::shared_ptr<ads::AppOpenAd> ad,
                                                      const std::optional<ads::AdError>&) {
                                // A failed load is not reported and not retried.
                                if (!ad) {
                                    return;
                                }
                                OnAppOpenAdLoaded(std::move(ad));
                                if (show) {
                                    ShowAppOpenAd();
                                }
                            }));
}

void AppOpenAdController::OnAppOpenAdLoaded(std::shared_ptr<ads::AppOpenAd> ad) {
    appOpenAd = std::move(ad);
    // The four hours count from the ad's arrival, not from the request.
    appOpenExpireTime = localClock() + APPOPEN_TIMEOUT;
    AttachHandlers(*appOpenAd);
}

// Called once for each loaded ad. A second call on the same ad would add the handlers again and
// report its events and revenue twice.
void AppOpenAdController::AttachHandlers(ads::AppOpenAd& ad) {
    ad.OnAdFullScreenContentOpened.Add(_relay->Wrap([this] {
        Log::Info("App-open ad opened.");
        OnAdOpeningEvent.Invoke();
    }));
    ad.OnAdFullScreenContentClosed.Add(_relay->Wrap([this] {
        OnAdClosedEvent.Invoke();
        // After the listeners, because this destroys the ad that has just closed.
        RequestAndLoadAppOpenAd(false);
    }));
    ad.OnAdPaid.Add(_relay->Wrap([](const ads::AdValue& value) {
        // Captures nothing of this controller, but needs a live AnalyticsController when the
        // payment is reported.
        AnalyticsController::Instance->SendAdRevenueEvent(
            value.value, "APPOPEN_AD", std::string(ads::PrecisionName(value.precision)));
    }));
}

void AppOpenAdController::ShowAppOpenAd() {
    // When ads are held the loaded ad is kept, and a later return can still show it until it
    // expires.
    if (IsAppOpenAdAvailable() && !NetworkAdManager::AdsHeld()) {
        appOpenAd->Show();
    }
}

void AppOpenAdController::DestroyAppOpenAd() {
    if (appOpenAd) {
        // Destroy is called explicitly because reset only gives up this controller's share of the
        // ad.
        appOpenAd->Destroy();
        appOpenAd.reset();
    }
}

}  // namespace orbitune
