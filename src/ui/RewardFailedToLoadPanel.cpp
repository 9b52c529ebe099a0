/*
 * Shows animationPanel from a coroutine, waits ShownMs of real time and hides it again; with no
 * panel set, the wait passes without showing anything.
 */
#include "ui/RewardFailedToLoadPanel.h"

#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace orbitune {

void RewardFailedToLoadPanel::TogglePanel() {
    StartCoroutine(ShowNotice());
}

Routine RewardFailedToLoadPanel::ShowNotice() {
    if (animationPanel) {
        animationPanel->SetActive(true);
    }
    co_await WaitForMillisecondsRealtime(ShownMs);
    if (animationPanel) {
        animationPanel->SetActive(false);
    }
}

void RewardFailedToLoadPanel::RemapReferences(const CloneMap& map) {
    animationPanel = map.Remap(animationPanel);
}

}  // namespace orbitune
