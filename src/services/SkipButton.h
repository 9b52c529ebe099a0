#pragma once

#include "platform/Component.h"

namespace orbitune {

class InterstitialAd;

// The house interstitial's skip button: a press ends the video and shows the end card
// (`interstitialAd`, scene-set). Sits on the object of the button it listens to.
class SkipButton : public Component {
  public:
    InterstitialAd* interstitialAd = nullptr;

    void Start() override;
};

}  // namespace orbitune
