#pragma once

#include <cstdint>
#include <string>

namespace orbitune {

// Full screens, by the tag each panel carries.
enum class Screen : int32_t {
    SplashScreen = 0,
    PlayScreen = 1,
    GamePlayScreen = 2,
    SongsShopScreen = 3,
    GameOverScreen = 4,
    GameFinishScreen = 5,
    BallShopScreen = 7,
};

// Pop-ups, by the tag each one carries.
enum class PopUp : int32_t {
    BallShopPopUp = 0,
    FreeRewardPopUp = 1,
    PausePopUp = 2,
    RewardFailedToLoadPopUp = 3,
    CheckConnectionPopUp = 4,
};

// Names as the layout file and the log write them; "Screen(6)" for a value no screen has.
std::string ScreenName(Screen screen);
std::string PopUpName(PopUp popUp);

// What the game's rules ask of the interface's screens; the flow controller implements
// it. Lower layers find it with engine().Get<ScreenSwitcher>() and skip the step when the
// scene has none.
class ScreenSwitcher {
  public:
    // Shows the panel of that tag, hides all other panels and all pop-ups.
    virtual void SwitchPanel(Screen newPanelType) = 0;
    // true: shows the pop-up of that tag and hides the others; false: hides every pop-up.
    virtual void TogglePopUp(PopUp popUpName, bool status) = 0;
    virtual bool IsShown(Screen screen) const = 0;

  protected:
    ~ScreenSwitcher() = default;
};

}  // namespace orbitune
