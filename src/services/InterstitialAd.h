#pragma once

#include "platform/Component.h"

namespace orbitune {

class GameObject;

// Minimal form of the house interstitial: the ready flag and the show that the ad network
// manager falls back on when it has no interstitial of its own. Showing activates the
// ad's root (`adObject`, scene-set) and records the phase; loading records, video and
// buttons come with the full house-ad form.
class InterstitialAd : public Component {
  public:
    GameObject* adObject = nullptr;

    bool GetAdStatus() const { return _isAdReady; }
    void SetAdReady() { _isAdReady = true; }
    void ShowInterstitialAd(int phase);

    // Diagnostics: how often it was shown, and the phase of the last show.
    int shownCount() const { return _shownCount; }
    int lastShownPhase() const { return _lastShownPhase; }

  private:
    bool _isAdReady = false;
    int _shownCount = 0;
    int _lastShownPhase = -1;
};

}  // namespace orbitune
