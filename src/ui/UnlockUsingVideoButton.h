#pragma once

#include "ui/UIButton.h"

namespace orbitune {

class BallShopScreenController;

// Unlocks the skin selected when the rewarded video pays out; pulses while shown.
class UnlockUsingVideoButton : public UIButton {
  public:
    ORBITUNE_CLONABLE(UnlockUsingVideoButton)

    BallShopScreenController* ballShopScreenController = nullptr;

    void OnClickEvent() override;
    void OnEnable() override;
    void RemapReferences(const CloneMap& map) override;
};

}  // namespace orbitune
