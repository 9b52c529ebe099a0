/*
 * Keeps a banner's shown and destroyed flags and passes its load and show requests to the network
 * through the shared link. Destroy is final, since LoadAd and Show then return early, while Hide
 * can be undone by another Show.
 */
#include "platform/ads/BannerView.h"

#include "platform/ads/AdNetwork.h"
#include "platform/ads/AdNetworkLink.h"

namespace orbitune::ads {

BannerView::BannerView(std::string adUnitId, AdSize size, AdPosition position,
                       std::shared_ptr<AdNetworkLink> link)
    : _adUnitId(std::move(adUnitId)), _size(size), _position(position), _link(std::move(link)) {}

void BannerView::LoadAd(const AdRequest& request) {
    if (_destroyed) {
        return;
    }
    // Needs a banner already owned by a shared_ptr; otherwise shared_from_this throws
    // std::bad_weak_ptr.
    auto self = shared_from_this();
    _link->With([&](AdNetwork& network) { network.LoadBanner(self, request); });
}

void BannerView::Show() {
    if (_destroyed) {
        return;
    }
    // Set before the network is told, so isShown() is already true when BannerShown runs.
    _shown = true;
    auto self = shared_from_this();
    _link->With([&](AdNetwork& network) { network.BannerShown(self); });
}

void BannerView::Hide() {
    _shown = false;
}

void BannerView::Destroy() {
    _shown = false;
    _destroyed = true;
}

}  // namespace orbitune::ads
