#pragma once

#include "platform/Component.h"
#include "platform/Routine.h"
#include "services/BannerAdsData.h"

#include <vector>

namespace orbitune {

class Button;
class GameObject;
class RawImage;
class Text;

// The house banner: the game's own cross-promotion strip (icon, app name, headline, a
// button that opens the promoted app), walking its records every 2.5 seconds. Switched
// on, it shows its root (`adsObject`) and runs the rotation; switched off, it hides and
// stops. The rotation is a routine of this component, whose object stays active while the
// banner's root is shown and hidden.
class BannerAd : public Component {
  public:
    static constexpr float RotationSeconds = 2.5f;

    // Scene-set values.
    std::vector<BannerAdsData> allBannerAdsData;
    RawImage* bannerIcon = nullptr;
    Text* bannerAdAppName = nullptr;
    Text* bannerAdHeadline = nullptr;
    Button* bannerAdButton = nullptr;
    GameObject* adsObject = nullptr;

    void ToggleBannerAd(bool status);
    Routine BannerAdCoroutine();
    void DisplayBannerAd();

    bool isOn() const { return _on; }
    int currentBannerIndex() const { return _currentBannerIndex; }

    void OnDisable() override;

  private:
    void ApplyRecord(const BannerAdsData& record);

    int _currentBannerIndex = 0;
    bool _on = false;
    RoutineHandle _rotation;
};

}  // namespace orbitune
