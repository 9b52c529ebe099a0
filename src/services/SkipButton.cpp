/*
 * Links the button's click to the house interstitial; the ad pointer is tested at each press, not
 * in Start.
 */
#include "services/SkipButton.h"

#include "platform/GameObject.h"
#include "platform/ui/Button.h"
#include "services/InterstitialAd.h"

namespace orbitune {

void SkipButton::Start() {
    if (auto* button = gameObject().GetComponent<Button>()) {
        button->onClick.AddListener([this] {
            if (interstitialAd) {
                interstitialAd->SkipVideo();
            }
        });
    }
}

}  // namespace orbitune
