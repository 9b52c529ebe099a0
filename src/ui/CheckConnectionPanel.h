#pragma once

#include "platform/Component.h"

namespace orbitune {

// The no-connection notice: a touch or the back key dismisses it (its own object is
// deactivated). While the device stays offline the loader shows it again on the next
// frame.
class CheckConnectionPanel : public Component {
  public:
    ORBITUNE_CLONABLE(CheckConnectionPanel)

    void Update() override;
    void Dismiss();
};

}  // namespace orbitune
