#include "ui/ViewController.h"

#include "platform/SingleInstance.h"

namespace orbitune {

void ViewController::Awake() {
    ClaimSingleInstance(Instance, this);
}

void ViewController::OnDestroy() {
    ReleaseSingleInstance(Instance, this);
}

void ViewController::SwitchPanel(Screen newPanelType) {
    _switchedPanels.push_back(newPanelType);
}

}  // namespace orbitune
