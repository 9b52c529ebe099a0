/*
 * Tells whether a loaded ad can still be shown and hands show requests to the network, both
 * through the shared link. Expiry is judged by the network's clock.
 */
#include "platform/ads/FullScreenAd.h"

#include "platform/ads/AdNetwork.h"
#include "platform/ads/AdNetworkLink.h"

namespace orbitune::ads {

FullScreenAd::FullScreenAd(AdFormat format, std::string adUnitId,
                           std::shared_ptr<AdNetworkLink> link, double loadedAt, double expiresAt)
    : _format(format),
      _adUnitId(std::move(adUnitId)),
      _link(std::move(link)),
      _loadedAt(loadedAt),
      _expiresAt(expiresAt) {}

bool FullScreenAd::CanShowAd() const {
    if (_destroyed || _shown) {
        return false;
    }
    // Stays false if the link does not run the callback, which then counts as not showable. The
    // limit is strict: at exactly _expiresAt the ad has expired.
    bool fresh = false;
    _link->With([&](AdNetwork& network) { fresh = network.Now() < _expiresAt; });
    return fresh;
}

void FullScreenAd::ShowWithReward(std::function<void(const Reward&)> onReward) {
    auto self = shared_from_this();
    _link->With([&](AdNetwork& network) { network.Show(self, std::move(onReward)); });
}

}  // namespace orbitune::ads
