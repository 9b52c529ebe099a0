#pragma once

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/ads/AdEvent.h"
#include "platform/ads/AdTypes.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orbitune {

class MainThreadRelay;
namespace ads {
class AdNetwork;
class AppOpenAd;
}  // namespace ads

// Starts the ad network for the whole game (request configuration, initialisation, the
// app-state notice) and shows app-open ads when the player comes back to the game. The
// network is the engine service ads::AdNetwork; without it the controller does nothing.
// What the network reports on its own thread is handled on the main thread.
class AppOpenAdController : public Component {
  public:
    using Clock = std::chrono::system_clock;
    static constexpr std::chrono::hours APPOPEN_TIMEOUT{4};

    Clock::time_point appOpenExpireTime{};
    std::shared_ptr<ads::AppOpenAd> appOpenAd;
    Event<> OnAdOpeningEvent;
    Event<> OnAdClosedEvent;

    // Settings, read before the first frame; the settings file is their only source.
    std::string appOpenAdUnitId;
    std::vector<std::string> testDeviceIds;
    std::string targetingKeyword;

    // The device's local clock; tests move it.
    std::function<Clock::time_point()> localClock = [] { return Clock::now(); };

    bool IsAppOpenAdAvailable() const;
    // The network's app-state notice; may arrive on the network's thread. Only the log
    // line is written there; the show is handed to the network's main-thread executor.
    void OnAppStateChanged(ads::AppState state);
    void RequestAndLoadAppOpenAd(bool show);
    void ShowAppOpenAd();
    void DestroyAppOpenAd();

    AppOpenAdController();
    ~AppOpenAdController() override;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    void OnAppOpenAdLoaded(std::shared_ptr<ads::AppOpenAd> ad);
    void AttachHandlers(ads::AppOpenAd& ad);

    ads::AdNetwork* _network = nullptr;
    std::unique_ptr<MainThreadRelay> _relay;
    ads::AdHandlerId _appStateHandler = 0;
};

}  // namespace orbitune
