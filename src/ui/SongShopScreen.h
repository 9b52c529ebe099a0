#pragma once

#include "ui/UIPanel.h"

namespace orbitune {

class GameObject;
class MovementAnimation;

// The song shop's screen: a panel whose decorative particles come and go with it, and
// whose footer highlight slides in when the music button opens it.
class SongShopScreen : public UIPanel {
  public:
    ORBITUNE_CLONABLE(SongShopScreen)

    // Scene-set.
    GameObject* musicParticles = nullptr;
    MovementAnimation* footerHighLightAnimation = nullptr;

    void TogglePanel(bool status) override;
    void ShowFooterHighlightAnimation();

    void RemapReferences(const CloneMap& map) override;
};

}  // namespace orbitune
