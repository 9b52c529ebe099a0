#include "services/InterstitialAd.h"

#include "platform/GameObject.h"

namespace orbitune {

void InterstitialAd::ShowInterstitialAd(int phase) {
    ++_shownCount;
    _lastShownPhase = phase;
    if (adObject) {
        adObject->SetActive(true);
    }
}

}  // namespace orbitune
