#pragma once

#include "ui/UIButton.h"

namespace orbitune {

// A button of the ball shop whose click does nothing.
class UnlockButton : public UIButton {
  public:
    ORBITUNE_CLONABLE(UnlockButton)
};

}  // namespace orbitune
