#pragma once

#include "platform/Component.h"

namespace orbitune {

class InterstitialAd;

// The house interstitial's close button: a press closes the ad (`interstitialAd`,
// scene-set). Sits on the object of the button it listens to.
class CloseButton : public Component {
  public:
    InterstitialAd* interstitialAd = nullptr;

    void Start() override;
};

}  // namespace orbitune
