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
    void OnClickEvent() override;

    void Awake() override;
    void OnEnable() override;
    void RemapReferences(const CloneMap& map) override;
};

}  // namespace orbitune
