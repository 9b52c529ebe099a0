/*
 * Shows or hides a pop-up by switching its background and content separately, skipping a part that
 * is null, and remaps both references for a clone.
 */
#include "ui/UIPopUp.h"

#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "ui/ViewController.h"

namespace orbitune {

void UIPopUp::TogglePanel(bool status) {
    if (background) {
        background->SetActive(status);
    }
    if (animationPanel) {
        animationPanel->SetActive(status);
    }
}

void UIPopUp::RemapReferences(const CloneMap& map) {
    animationPanel = map.Remap(animationPanel);
    background = map.Remap(background);
}

}  // namespace orbitune
