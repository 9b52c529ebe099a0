#include "ui/UIPanel.h"

#include "platform/GameObject.h"
#include "platform/Scene.h"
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

void UIPanel::RemapReferences(const CloneMap& map) {
    backGround = map.Remap(backGround);
    animationPanel = map.Remap(animationPanel);
}

}  // namespace orbitune
