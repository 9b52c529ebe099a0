#pragma once

#include "platform/ads/FullScreenAd.h"

#include <functional>
#include <memory>
#include <string>

namespace orbitune::ads {

// Handle of a rewarded ad, which pays out when watched to its end. Made by AdNetwork when a load
// fills.
class RewardedAd : public FullScreenAd {
  public:
    // `onReward` runs on the network's thread when the ad was watched to its end; closing
    // it earlier pays nothing.
    void Show(std::function<void(const Reward&)> onReward) { ShowWithReward(std::move(onReward)); }
    // What a watch to the end pays.
    const Reward& GetRewardItem() const { return _reward; }

  private:
    friend class AdNetwork;
    RewardedAd(std::string adUnitId, std::shared_ptr<AdNetworkLink> link, double loadedAt,
               double expiresAt, Reward reward)
        : FullScreenAd(AdFormat::Rewarded, std::move(adUnitId), std::move(link), loadedAt,
                       expiresAt),
          _reward(std::move(reward)) {}

    Reward _reward;
};

}  // namespace orbitune::ads
