/*
 * Shows and hides a screen's two parts together and lets a shown screen answer the back key by
 * switching to the screen its type leads to.
 */
#include "ui/UIPanel.h"

#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Scene.h"
#include "ui/UIManager.h"
#include "ui/ViewController.h"

namespace orbitune {

void UIPanel::TogglePanel(bool status) {
    if (backGround) {
        backGround->SetActive(status);
    }
    if (animationPanel) {
        animationPanel->SetActive(status);
    }
    _panelStatus = status;
}

std::optional<Screen> UIPanel::BackKeyTarget() const {
    return orbitune::BackKeyTarget(panelType);
}

void UIPanel::Update() {
    if (!_panelStatus || !input().GetKeyDown(KeyCode::Escape)) {
        return;
    }
    const std::optional<Screen> target = BackKeyTarget();
    ViewController* view = ViewController::Instance;
    // The press is taken only after the target and the view are known, so a screen that leads
    // nowhere does not use it up.
    if (!target || !view || !view->TakeBackKeyPress()) {
        return;
    }
    // A scene of the interface alone has no run to leave.
    if (panelType == Screen::GameFinishScreen && UIManager::Instance) {
        // The finished run is cleared before the switch, while this screen is still the current
        // one.
        UIManager::Instance->OnLeaveFinishScreen();
    }
    view->SwitchPanel(*target);
}

void UIPanel::RemapReferences(const CloneMap& map) {
    backGround = map.Remap(backGround);
    animationPanel = map.Remap(animationPanel);
}

}  // namespace orbitune
