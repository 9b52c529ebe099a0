#pragma once

#include "data/Screens.h"
#include "platform/Component.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orbitune {

class UIPanel;
class UIPopUp;

// Does all switching of screens and pop-ups by tag, so the rest of the game asks for a
// screen by its tag and never holds a reference to it. One screen is shown at a time;
// every screen change hides all pop-ups. The game opens on the splash screen.
//
// The back key goes to the top layer of the interface (the event system, UiInput): a
// pop-up's layer closes it, a screen's runs the screen's rule of the table in
// data/Screens.h (OnBackKey). One press acts once, on the layer on top when it came.
class ViewController : public Component, public ScreenSwitcher {
  public:
    static inline ViewController* Instance = nullptr;

    // Scene-set: every panel and every pop-up of the scene (one per tag).
    std::vector<UIPanel*> allPanels;
    std::vector<UIPopUp*> allPopUps;

    // Shows the panel of that tag, hides all other panels and all pop-ups.
    void SwitchPanel(Screen newPanelType) override;
    // true: shows the pop-up of that tag and hides the others; false: hides every pop-up.
    void TogglePopUp(PopUp popUpName, bool status) override;
    void TurnOffAllToggles();

    // The component of type T on the first panel (pop-up) carrying the tag, or nullptr.
    template <class T>
    T* GetPanel(Screen screenType) const;
    template <class T>
    T* GetPopUp(PopUp newPopUpType) const;
    UIPanel* FindPanel(Screen screenType) const;
    UIPopUp* FindPopUp(PopUp popUpType) const;

    // Shows (true) or hides one pop-up over what is shown, leaving the others as they are
    // (the settings over the pause panel, the quit question over either).
    void ShowPopUpOver(PopUp popUp, bool status);

    // The back key on the screen shown, with no pop-up over it: its rule of the table.
    // While the designer's debug keys are on, Escape is theirs and does nothing here.
    void OnBackKey();
    // The quit question: shown over what is shown.
    void AskToQuit();

    // How many switches there were, and the screen of the last one.
    int64_t switchCount() const { return _switchCount; }
    bool hasScreen() const { return _switchCount > 0; }
    Screen currentScreen() const { return _currentScreen; }
    // The tag of the panel shown now (its _panelStatus is set), if any.
    bool IsShown(Screen screen) const override;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    void ReportMissing(const std::string& what);

    Screen _currentScreen = Screen::SplashScreen;
    int64_t _switchCount = 0;
    std::vector<std::string> _reported;
};

}  // namespace orbitune

#include "platform/GameObject.h"
#include "ui/UIPanel.h"
#include "ui/UIPopUp.h"

namespace orbitune {

template <class T>
T* ViewController::GetPanel(Screen screenType) const {
    UIPanel* panel = FindPanel(screenType);
    return panel ? panel->gameObject().GetComponent<T>() : nullptr;
}

template <class T>
T* ViewController::GetPopUp(PopUp newPopUpType) const {
    UIPopUp* popUp = FindPopUp(newPopUpType);
    return popUp ? popUp->gameObject().GetComponent<T>() : nullptr;
}

}  // namespace orbitune
