#pragma once

#include "ui/UIButton.h"

namespace orbitune {

class Image;

// Puts the selected skin to use and goes back to the play screen; pulses while shown.
class UseButton : public UIButton {
  public:
    ORBITUNE_CLONABLE(UseButton)

    Image* buttonImage = nullptr;
    int32_t currentId = 0;

    void ToggleButton(bool status, int id);
    // Its caption says whether the skin it would put to use already is.
    void ShowInUse(bool inUse);
    void OnClickEvent() override;

    void Awake() override;
    void OnEnable() override;
    void RemapReferences(const CloneMap& map) override;
};

}  // namespace orbitune
