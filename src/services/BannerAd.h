#pragma once

#include "platform/Component.h"

namespace orbitune {

class GameObject;

// Minimal form of the house banner: only the switch the ad network manager uses when its
// own banner fails to load. It shows or hides the banner's root (`adsObject`, scene-set);
// the rotation of records comes with the full house-ad form.
class BannerAd : public Component {
  public:
    GameObject* adsObject = nullptr;

    void ToggleBannerAd(bool status);
    bool isOn() const { return _on; }

  private:
    bool _on = false;
};

}  // namespace orbitune
