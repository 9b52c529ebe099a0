#pragma once

#include "platform/ads/FullScreenAd.h"

#include <functional>
#include <memory>
#include <string>

namespace orbitune::ads {

// Handle of an interstitial. Made by AdNetwork when a load fills.
class InterstitialAd : public FullScreenAd {
  public:
    void Show() { ShowWithReward(nullptr); }

  private:
    friend class AdNetwork;
    InterstitialAd(std::string adUnitId, std::shared_ptr<AdNetworkLink> link, double loadedAt,
                   double expiresAt)
        : FullScreenAd(AdFormat::Interstitial, std::move(adUnitId), std::move(link), loadedAt,
                       expiresAt) {}
};

}  // namespace orbitune::ads
