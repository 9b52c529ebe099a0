#pragma once

#include "platform/ads/AdEvent.h"
#include "platform/ads/AdTypes.h"

#include <atomic>
#include <memory>
#include <string>

namespace orbitune::ads {

struct AdNetworkLink;

// A banner anchored at one edge of the screen. It is drawn once loaded and shown; it
// starts hidden. Each load that is on screen records one impression and one paid event.
// Events are raised on the network's own thread.
class BannerView : public std::enable_shared_from_this<BannerView> {
  public:
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;

    AdEvent<> OnBannerAdLoaded;
    AdEvent<AdError> OnBannerAdLoadFailed;
    AdEvent<AdValue> OnAdPaid;
    AdEvent<> OnAdImpressionRecorded;
    AdEvent<> OnAdClicked;
    AdEvent<> OnAdFullScreenContentOpened;
    AdEvent<> OnAdFullScreenContentClosed;

    void LoadAd(const AdRequest& request);
    void Show();
    void Hide();
    // The handle stays usable; a destroyed banner is never drawn or loaded again.
    void Destroy();

    bool isLoaded() const { return _loaded; }
    bool isShown() const { return _shown; }
    bool isDestroyed() const { return _destroyed; }
    // Loaded, shown and not destroyed: what the window draws.
    bool isOnScreen() const { return _loaded && _shown && !_destroyed; }

    const std::string& adUnitId() const { return _adUnitId; }
    AdSize size() const { return _size; }
    AdPosition position() const { return _position; }

  private:
    friend class AdNetwork;
    BannerView(std::string adUnitId, AdSize size, AdPosition position,
               std::shared_ptr<AdNetworkLink> link);

    const std::string _adUnitId;
    const AdSize _size;
    const AdPosition _position;
    const std::shared_ptr<AdNetworkLink> _link;
    std::atomic<bool> _loaded{false};
    std::atomic<bool> _shown{false};
    std::atomic<bool> _destroyed{false};
    // Set by the network when the current load has recorded its impression.
    std::atomic<bool> _impressionRecorded{false};
};

}  // namespace orbitune::ads
