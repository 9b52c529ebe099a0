#pragma once

#include "platform/Component.h"

namespace orbitune {

class BannerAd;
class InterstitialAd;

// The holder through which the ad network manager reaches the game's own house banner
// and house interstitial (both scene-set). First instance wins; a second one destroys its
// scene object. The game has one scene, so nothing needs carrying across scene loads.
class AdManager : public Component {
  public:
    static inline AdManager* instance = nullptr;

    BannerAd* bannerAd = nullptr;
    InterstitialAd* interstitialAd = nullptr;

    BannerAd* GetBannerAd() const { return bannerAd; }
    InterstitialAd* GetInterstitialAd() const { return interstitialAd; }

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace orbitune
