#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orbitune {

// What the back key (Escape, Backspace, a controller's B) does on a full screen when no
// pop-up lies over it.
enum class BackKeyRule {
    AskToQuit,     // asks whether to leave the game
    PauseRun,      // pauses a playing song (the pause panel's rule)
    LeaveLostRun,  // leaves the lost run, as its "no thanks" does
    SwitchScreen,  // shows the screen named beside it
};

// The one table of full screens: the tag each panel carries (its value), and what the
// back key does while the screen is shown (and, to switch, to which screen). The
// enumeration, the names the layout file and the log use, the layout's list of screens
// and the back-key rules all come from it, so a new screen is one line here.
#define ORBITUNE_SCREENS(X)                                                    \
    X(SplashScreen, 0, BackKeyRule::AskToQuit, std::nullopt)                   \
    X(PlayScreen, 1, BackKeyRule::AskToQuit, std::nullopt)                     \
    X(GamePlayScreen, 2, BackKeyRule::PauseRun, std::nullopt)                  \
    X(SongsShopScreen, 3, BackKeyRule::SwitchScreen, Screen::PlayScreen)       \
    X(GameOverScreen, 4, BackKeyRule::LeaveLostRun, std::nullopt)              \
    X(GameFinishScreen, 5, BackKeyRule::SwitchScreen, Screen::SongsShopScreen) \
    X(BallShopScreen, 7, BackKeyRule::SwitchScreen, Screen::PlayScreen)

// The one table of pop-ups, by the tag each one carries. What the back key does on each
// is its layer's, in the layout (its back button, or its back action).
#define ORBITUNE_POPUPS(X)        \
    X(BallShopPopUp, 0)           \
    X(FreeRewardPopUp, 1)         \
    X(PausePopUp, 2)              \
    X(RewardFailedToLoadPopUp, 3) \
    X(CheckConnectionPopUp, 4)    \
    X(AddSongPopUp, 5)            \
    X(SettingsPopUp, 6)           \
    X(CalibrationPopUp, 7)        \
    X(QuitPopUp, 8)

#define ORBITUNE_SCREEN_ENUMERATOR(name, tag, rule, target) name = tag,
enum class Screen : int32_t { ORBITUNE_SCREENS(ORBITUNE_SCREEN_ENUMERATOR) };
#undef ORBITUNE_SCREEN_ENUMERATOR

#define ORBITUNE_POPUP_ENUMERATOR(name, tag) name = tag,
enum class PopUp : int32_t { ORBITUNE_POPUPS(ORBITUNE_POPUP_ENUMERATOR) };
#undef ORBITUNE_POPUP_ENUMERATOR

struct ScreenInfo {
    Screen screen;
    std::string_view name;
    BackKeyRule backKey;
    std::optional<Screen> backKeyTarget;
};

struct PopUpInfo {
    PopUp popUp;
    std::string_view name;
};

#define ORBITUNE_SCREEN_INFO(name, tag, rule, target) ScreenInfo{Screen::name, #name, rule, target},
inline constexpr std::array kScreens{ORBITUNE_SCREENS(ORBITUNE_SCREEN_INFO)};
#undef ORBITUNE_SCREEN_INFO

#define ORBITUNE_POPUP_INFO(name, tag) PopUpInfo{PopUp::name, #name},
inline constexpr std::array kPopUps{ORBITUNE_POPUPS(ORBITUNE_POPUP_INFO)};
#undef ORBITUNE_POPUP_INFO

// Names as the layout file and the log write them; "Screen(6)" for a value no screen has.
std::string ScreenName(Screen screen);
std::string PopUpName(PopUp popUp);

// What the back key does while `screen` is shown, and where it goes when it switches.
BackKeyRule BackKeyRuleOf(Screen screen);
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
