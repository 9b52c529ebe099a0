#pragma once

#include "ui/UIButton.h"

namespace orbitune {

// Opens the song shop and slides its footer highlight in.
class MusicButton : public UIButton {
  public:
    ORBITUNE_CLONABLE(MusicButton)

    void OnClickEvent() override;
};

}  // namespace orbitune
