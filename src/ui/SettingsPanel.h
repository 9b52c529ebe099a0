#pragma once

#include "ui/UIPopUp.h"

#include <vector>

namespace orbitune {

class GameObject;
class SettingRow;

// The player's settings pop-up. It opens over whatever is shown (the play screen, or the
// pause panel of a run, which stays paused below it) rather than in place of it, and the
// back key closes it (its layer's back button). Rows the platform has no use for are left out: full
// screen where the game always fills the screen, multisampling where the renderer offers none.
class SettingsPanel : public UIPopUp {
  public:
    ORBITUNE_CLONABLE(SettingsPanel)

    // Scene-set.
    std::vector<SettingRow*> rows;
    GameObject* fullscreenRow = nullptr;
    GameObject* multisamplingRow = nullptr;
    SettingRow* multisamplingSetting = nullptr;

    // Shows (true) or hides the pop-up of that tag on top of what is shown.
    static void ShowOver(PopUp popUp, bool status);

    bool isShown() const;
    void TogglePanel(bool status) override;
    void RemapReferences(const CloneMap& map) override;

  private:
    void ShowOfferedRows();
};

}  // namespace orbitune
