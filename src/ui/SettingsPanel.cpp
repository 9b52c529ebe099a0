/*
 * Brings the settings pop-up up to date whenever it is shown: it first decides which rows this
 * display can use, then has the listed rows redraw their stored values. Hiding goes straight to
 * UIPopUp.
 */
#include "ui/SettingsPanel.h"

#include "platform/Display.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "ui/SettingRow.h"
#include "ui/ViewController.h"

namespace orbitune {

void SettingsPanel::ShowOver(PopUp popUp, bool status) {
    if (ViewController* view = ViewController::Instance) {
        view->ShowPopUpOver(popUp, status);
    }
}

bool SettingsPanel::isShown() const {
    return animationPanel && animationPanel->activeSelf();
}

void SettingsPanel::TogglePanel(bool status) {
    UIPopUp::TogglePanel(status);
    if (status) {
        ShowOfferedRows();
        for (SettingRow* row : rows) {
            if (row) {
                row->Refresh();
            }
        }
    }
}

void SettingsPanel::ShowOfferedRows() {
    const Display* display = engine().Get<Display>();
    if (fullscreenRow) {
        fullscreenRow->SetActive(display && display->offersFullscreen());
    }
    // Without a Display the count is 0, which hides the multisampling row and leaves only choices
    // of 0 or less to step through. With a count of 4, a choice of 8 is skipped.
    const int samples = display ? display->maxMultisampling() : 0;
    if (multisamplingRow) {
        multisamplingRow->SetActive(samples > 0);
    }
    if (multisamplingSetting) {
        multisamplingSetting->largestChoice = samples;
    }
}

void SettingsPanel::RemapReferences(const CloneMap& map) {
    UIPopUp::RemapReferences(map);
    // Taken by reference to the pointer, so the clone's own list entries are rewritten.
    for (SettingRow*& row : rows) {
        row = map.Remap(row);
    }
    fullscreenRow = map.Remap(fullscreenRow);
    multisamplingRow = map.Remap(multisamplingRow);
    multisamplingSetting = map.Remap(multisamplingSetting);
}

}  // namespace orbitune
