#pragma once

#include "platform/ads/AdEvent.h"
#include "platform/ads/AdTypes.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace orbitune::ads {

struct AdNetworkLink;

// A loaded ad that takes the whole screen when shown: interstitial, rewarded, rewarded
// interstitial and app-open ads. Handles are shared; the game holds one, the network
// holds it while the ad is on screen. Events are raised on the network's own thread.
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
  public:
    virtual ~FullScreenAd() = default;
    FullScreenAd(const FullScreenAd&) = delete;
    FullScreenAd& operator=(const FullScreenAd&) = delete;

    AdEvent<AdValue> OnAdPaid;
    AdEvent<> OnAdImpressionRecorded;
    AdEvent<> OnAdClicked;
    AdEvent<> OnAdFullScreenContentOpened;
    AdEvent<> OnAdFullScreenContentClosed;
    AdEvent<AdError> OnAdFullScreenContentFailed;

    // Loaded, not shown yet, not destroyed and not expired. Any thread.
    bool CanShowAd() const;
    // The handle stays usable; the ad can no longer be shown.
    void Destroy() { _destroyed = true; }
    bool isDestroyed() const { return _destroyed; }
    bool wasShown() const { return _shown; }

    AdFormat format() const { return _format; }
    const std::string& adUnitId() const { return _adUnitId; }
    // Network clock at the load and the end of the ad's validity.
    double loadedAt() const { return _loadedAt; }
    double expiresAt() const { return _expiresAt; }

  protected:
    FullScreenAd(AdFormat format, std::string adUnitId, std::shared_ptr<AdNetworkLink> link,
                 double loadedAt, double expiresAt);
    // Puts the ad on screen; a rewarded format calls `onReward` on the network's thread
    // when the ad was watched to its end.
    void ShowWithReward(std::function<void(const Reward&)> onReward);

  private:
    friend class AdNetwork;

    const AdFormat _format;
    const std::string _adUnitId;
    const std::shared_ptr<AdNetworkLink> _link;
    const double _loadedAt;
    const double _expiresAt;
    std::atomic<bool> _destroyed{false};
    std::atomic<bool> _shown{false};
};

}  // namespace orbitune::ads
