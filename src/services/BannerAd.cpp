#include "services/BannerAd.h"

#include "platform/GameObject.h"

namespace orbitune {

void BannerAd::ToggleBannerAd(bool status) {
    _on = status;
    if (adsObject) {
        adsObject->SetActive(status);
    }
}

}  // namespace orbitune
