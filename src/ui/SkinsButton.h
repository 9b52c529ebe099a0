#pragma once

#include "ui/UIButton.h"

namespace orbitune {

// Opens the ball shop screen.
class SkinsButton : public UIButton {
  public:
    ORBITUNE_CLONABLE(SkinsButton)

    void OnClickEvent() override;
};

}  // namespace orbitune
