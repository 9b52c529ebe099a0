#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orbitune {

// The one table of full screens: the tag each panel carries (its value), and where the
// back key goes while the screen is shown. The enumeration, the names the layout file and
// the log use, the layout's list of screens and the back-key rules all come from it, so a
// new screen is one line here.
#define ORBITUNE_SCREENS(X)                         \
    X(SplashScreen, 0, std::nullopt)                \
    X(PlayScreen, 1, std::nullopt)                  \
    X(GamePlayScreen, 2, std::nullopt)              \
    X(SongsShopScreen, 3, Screen::PlayScreen)       \
    X(GameOverScreen, 4, std::nullopt)              \
    X(GameFinishScreen, 5, Screen::SongsShopScreen) \
    X(BallShopScreen, 7, Screen::PlayScreen)

// The one table of pop-ups, by the tag each one carries.
#define ORBITUNE_POPUPS(X)        \
    X(BallShopPopUp, 0)           \
    X(FreeRewardPopUp, 1)         \
    X(PausePopUp, 2)              \
    X(RewardFailedToLoadPopUp, 3) \
    X(CheckConnectionPopUp, 4)    \
    X(AddSongPopUp, 5)

#define ORBITUNE_SCREEN_ENUMERATOR(name, tag, back) name = tag,
enum class Screen : int32_t { ORBITUNE_SCREENS(ORBITUNE_SCREEN_ENUMERATOR) };
#undef ORBITUNE_SCREEN_ENUMERATOR

#define ORBITUNE_POPUP_ENUMERATOR(name, tag) name = tag,
enum class PopUp : int32_t { ORBITUNE_POPUPS(ORBITUNE_POPUP_ENUMERATOR) };
#undef ORBITUNE_POPUP_ENUMERATOR

struct ScreenInfo {
    Screen screen;
    std::string_view name;
    std::optional<Screen> backKeyTarget;
};

struct PopUpInfo {
    PopUp popUp;
    std::string_view name;
};

#define ORBITUNE_SCREEN_INFO(name, tag, back) ScreenInfo{Screen::name, #name, back},
inline constexpr std::array kScreens{ORBITUNE_SCREENS(ORBITUNE_SCREEN_INFO)};
#undef ORBITUNE_SCREEN_INFO

#define ORBITUNE_POPUP_INFO(name, tag) PopUpInfo{PopUp::name, #name},
inline constexpr std::array kPopUps{ORBITUNE_POPUPS(ORBITUNE_POPUP_INFO)};
#undef ORBITUNE_POPUP_INFO

// Names as the layout file and the log write them; "Screen(6)" for a value no screen has.
std::string ScreenName(Screen screen);
std::string PopUpName(PopUp popUp);

// Where the back key goes while `screen` is shown; none for a screen it leaves alone.
std::optional<Screen> BackKeyTarget(Screen screen);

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
