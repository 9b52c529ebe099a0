#pragma once

namespace orbitune {

// The ads a run's rules show and hide; the ad manager implements it.
class RunAds {
  public:
    virtual void ShowBannerAd() = 0;
    virtual void HideBannerAd() = 0;
    virtual void ShowInterstitialAd() = 0;
    virtual void ShowInterstitialAdWithDelay() = 0;

  protected:
    ~RunAds() = default;
};

}  // namespace orbitune
