/*
 * Switches panels and pop-ups by comparing their tags with the requested one. SwitchPanel records
 * the screen, hides the pop-ups and then toggles the panels; the recorded screen later picks the
 * back key's rule in OnBackKey. Null entries in both lists are skipped, and a requested tag that
 * nothing carries goes to ReportMissing.
 */
#include "ui/ViewController.h"

#include "data/DiskDebugTextController.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/SingleInstance.h"
#include "platform/Time.h"
#include "ui/PausePanel.h"
#include "ui/UIManager.h"

#include <algorithm>

namespace orbitune {

void ViewController::Awake() {
    if (ClaimSingleInstance(Instance, this)) {
        ProvideRole<ScreenSwitcher>(engine(), this);
    }
}

void ViewController::Start() {
    if (Instance != this) {
        return;  // a second controller, on its way out
    }
    SwitchPanel(Screen::SplashScreen);
}

void ViewController::OnDestroy() {
    ReleaseSingleInstance(Instance, this);
    WithdrawRole<ScreenSwitcher>(engine(), this);
}

void ViewController::SwitchPanel(Screen newPanelType) {
    // Recorded even when no panel carries the tag, so the back key then follows the requested
    // screen and not the one shown before.
    _currentScreen = newPanelType;
    ++_switchCount;
    TurnOffAllToggles();
    if (!FindPanel(newPanelType)) {
        ReportMissing("no panel carries the screen " + ScreenName(newPanelType) +
                      "; every panel is hidden");
    }
    for (UIPanel* panel : allPanels) {
        if (panel) {
            // Turns on each panel with the tag, while FindPanel returns just the first.
            panel->TogglePanel(panel->panelType == newPanelType);
        }
    }
}

void ViewController::TogglePopUp(PopUp popUpName, bool status) {
    for (UIPopUp* popUp : allPopUps) {
        if (popUp) {
            popUp->TogglePanel(status && popUp->popUpType == popUpName);
        }
    }
    if (UIPopUp* named = FindPopUp(popUpName)) {
        named->TogglePanel(status);
    } else {
        // Reported after the loop, so the other pop-ups are hidden even when the tag is missing.
        ReportMissing("no pop-up carries the tag " + PopUpName(popUpName));
    }
}

void ViewController::TurnOffAllToggles() {
    for (UIPopUp* popUp : allPopUps) {
        if (popUp) {
            popUp->TogglePanel(false);
        }
    }
}

UIPanel* ViewController::FindPanel(Screen screenType) const {
    auto found = std::find_if(allPanels.begin(), allPanels.end(), [&](const UIPanel* panel) {
        return panel && panel->panelType == screenType;
    });
    return found == allPanels.end() ? nullptr : *found;
}

UIPopUp* ViewController::FindPopUp(PopUp popUpType) const {
    auto found = std::find_if(allPopUps.begin(), allPopUps.end(), [&](const UIPopUp* popUp) {
        return popUp && popUp->popUpType == popUpType;
    });
    return found == allPopUps.end() ? nullptr : *found;
}

bool ViewController::IsShown(Screen screen) const {
    const UIPanel* panel = FindPanel(screen);
    // A tag without a panel counts as not shown.
    return panel && panel->panelStatus();
}

void ViewController::ShowPopUpOver(PopUp popUp, bool status) {
    if (UIPopUp* shown = FindPopUp(popUp)) {
        shown->TogglePanel(status);
    } else {
        ReportMissing("no pop-up carries the tag " + PopUpName(popUp));
    }
}

void ViewController::AskToQuit() {
    ShowPopUpOver(PopUp::QuitPopUp, true);
}

void ViewController::OnBackKey() {
    const bool debugKeysOn =
        DiskDebugTextController::Instance && DiskDebugTextController::Instance->pauseDebug;
    // Only Escape is held back; a call that comes from another key goes on to the rule even with
    // the debug keys on.
    if (debugKeysOn && input().GetKeyDown(KeyCode::Escape)) {
        return;
    }
    switch (BackKeyRuleOf(_currentScreen)) {
        case BackKeyRule::AskToQuit:
            AskToQuit();
            return;
        case BackKeyRule::PauseRun:
            if (PausePanel* pause = gameObject().scene().FindObjectOfType<PausePanel>(true)) {
                pause->OnBackKey();
            }
            return;
        case BackKeyRule::LeaveLostRun:
            if (UIManager::Instance) {
                UIManager::Instance->OnGameOverButton();
            }
            return;
        case BackKeyRule::SwitchScreen:
            if (const std::optional<Screen> target = BackKeyTarget(_currentScreen)) {
                // UIManager is told before the switch, while _currentScreen still names the finish
                // screen; SwitchPanel overwrites that field.
                if (_currentScreen == Screen::GameFinishScreen && UIManager::Instance) {
                    UIManager::Instance->OnLeaveFinishScreen();
                }
                SwitchPanel(*target);
            }
            return;
    }
}

void ViewController::ReportMissing(const std::string& what) {
    // A missing tag is a scene fault; say so once, not on every frame that asks.
    if (std::find(_reported.begin(), _reported.end(), what) == _reported.end()) {
        // Whole messages are compared and kept as long as the controller lives, so two different
        // missing tags give one warning each, however often they are asked for.
        _reported.push_back(what);
        Log::Warning("ViewController: " + what);
    }
}

}  // namespace orbitune
