#pragma once

#include "platform/ads/FullScreenAd.h"

#include <functional>
#include <memory>
#include <string>

namespace orbitune::ads {

// Handle of an app-open ad. Made by AdNetwork when a load fills.
class AppOpenAd : public FullScreenAd {
  public:
    void Show() { ShowWithReward(nullptr); }

  private:
    friend class AdNetwork;
    AppOpenAd(std::string adUnitId, std::shared_ptr<AdNetworkLink> link, double loadedAt,
              double expiresAt)
        : FullScreenAd(AdFormat::AppOpen, std::move(adUnitId), std::move(link), loadedAt,
                       expiresAt) {}
};

}  // namespace orbitune::ads
